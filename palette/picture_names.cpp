// Pattern parts and the file names of one match.
#include "palette/picture_names.hpp"

#include <algorithm>

#include "host/ascii.hpp"

namespace palette {
namespace {

// Name part and extension of a bare name, split at its last ".".
std::string_view name_part(std::string_view name) { return name.substr(0, std::min(name.rfind('.'), name.size())); }

std::string_view extension_of(std::string_view name) {
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

PatternParts split_pattern(std::string_view pattern) {
    auto last_separator = pattern.find_last_of("\\/:");
    std::size_t name_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
    std::string_view bare = pattern.substr(name_start);
    return {pattern.substr(0, name_start), name_part(bare), extension_of(bare)};
}

bool is_picture_extension(std::string_view extension) {
    return ascii::equal_ignoring_case(extension, ".LBM") || ascii::equal_ignoring_case(extension, ".BBM");
}

PictureFiles picture_files(std::string_view directory, const common::SearchMatch& match) {
    std::string_view host_extension = extension_of(match.host_name);
    bool upper_case = std::any_of(host_extension.begin(), host_extension.end(), ascii::is_upper);
    std::string folder(directory);
    std::string picture = folder + match.host_name;
    std::string palette = folder + std::string(name_part(match.host_name)) + (upper_case ? ".PAL" : ".pal");
    return {
        {folder + match.name, picture, picture},
        {folder + std::string(name_part(match.name)) + ".PAL", palette, palette},
    };
}

}  // namespace palette
