// The include commands and the formats they pick.
#include "common/include_command.hpp"

namespace common {

std::optional<IncludeFormat> match_include_command(std::string_view text) {
    for (const IncludeFormat& format : include_formats)
        if (format.command == text) return format;
    return std::nullopt;
}

std::string not_an_include_command(std::string_view text) {
    return std::string(text) + ": not an include command (-ab, -aw, -ad, -pb, -pw or -pd, in lower case)";
}

}  // namespace common
