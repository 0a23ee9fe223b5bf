// Pattern parts and the file names of one match.
#include "palette/picture_names.hpp"

#include <algorithm>
#include <string>

#include "common/letter_case.hpp"

namespace palette {
namespace {

// Name part and extension of a bare name, split at its last ".".
std::string_view name_part(std::string_view name) { return name.substr(0, std::min(name.rfind('.'), name.size())); }

// The result keeps its ".", as palette_extension expects. Without a "." it is empty, since substr
// at npos would throw.
std::string_view extension_of(std::string_view name) {
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

bool is_picture_extension(std::string_view extension) {
    return common::ascii::equal_ignoring_case(extension, ".LBM") || common::ascii::equal_ignoring_case(extension, ".BBM");
}

PatternDirectory pattern_directory(std::string_view typed, const common::DriveState& drives) {
    // Both forms stay empty, so search_pattern yields a bare name; this also keeps an empty path
    // away from expand_path.
    if (typed.empty()) return {};
    std::string host = common::expand_path(typed, drives, common::LetterCase::as_typed);
    if (host.back() != '\\') host.push_back('\\');
    return {std::string(typed), host};
}

std::string search_pattern(const PatternDirectory& directory, const PatternParts& parts) {
    return directory.host + std::string(parts.name) + std::string(parts.extension);
}

std::string palette_extension(std::string_view picture_extension) {
    std::string extension = ".PAL";
    // Starts behind the "."; letters with no counterpart stay upper case, so ".lB" gives ".pAL".
    for (std::size_t i = 1; i < extension.size() && i < picture_extension.size(); ++i)
        if (common::ascii::is_lower(picture_extension[i])) extension[i] = common::ascii::to_lower(extension[i]);
    return extension;
}

PictureFiles picture_files(const PatternDirectory& directory, const common::SearchMatch& match) {
    // Built from the host's spelling and cut at the last ".": "a.b.lbm" gives "a.b.pal". The shown
    // name below takes a plain ".PAL" instead.
    std::string palette = std::string(name_part(match.host_name)) + palette_extension(extension_of(match.host_name));
    return {
        {directory.shown + match.name, directory.host, match.host_name},
        {directory.shown + std::string(name_part(match.name)) + ".PAL", directory.host, palette},
    };
}

}  // namespace palette
