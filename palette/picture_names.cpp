// Pattern parts and the file names of one match.
#include "palette/picture_names.hpp"

#include <string>

#include "common/letter_case.hpp"

namespace palette {

// Tests the extension of a picture and builds the shown and host names of a match and its palette
// file. The directory is resolved once per pattern, and each match's names are then put together
// from it.
bool is_picture_extension(std::string_view extension) {
    return common::ascii::equal_ignoring_case(extension, ".LBM") || common::ascii::equal_ignoring_case(extension, ".BBM");
}

PatternDirectory pattern_directory(std::string_view typed, const common::DriveState& drives) {
    if (typed.empty()) return {};
    std::string host = common::expand_path(typed, drives, common::LetterCase::as_typed);
    // Host names are appended directly to this directory, so it has to end in exactly one
    // separator.
    if (host.back() != '\\') host.push_back('\\');
    return {std::string(typed), host};
}

std::string palette_extension(std::string_view picture_extension) {
    std::string extension = ".PAL";
    // Case is copied letter by letter from index 1, past the dot: ".lbm" gives ".pal", ".Lbm"
    // gives ".Pal". Positions the picture's extension lacks stay upper-case.
    for (std::size_t i = 1; i < extension.size() && i < picture_extension.size(); ++i)
        if (common::ascii::is_lower(picture_extension[i])) extension[i] = common::ascii::to_lower(extension[i]);
    return extension;
}

PictureFiles picture_files(const PatternDirectory& directory, const common::SearchMatch& match) {
    const common::DottedName host = common::split_at_last_dot(match.host_name);
    std::string palette = std::string(host.name) + palette_extension(host.extension);
    return {
        {directory.shown + match.name, directory.host, match.host_name},
        {directory.shown + std::string(common::split_at_last_dot(match.name).name) + ".PAL", directory.host, palette},
    };
}

}  // namespace palette
