// The DOS wildcard match of directory search names: pure text work.
#include "common/search.hpp"

#include "host/ascii.hpp"

namespace common {
namespace {

// The extension field: the extension without its dot.
std::string_view extension_field(std::string_view extension) { return extension.substr(extension.empty() ? 0 : 1); }

bool field_matches(std::string_view pattern, std::string_view field) {
    std::size_t at = 0;
    for (char wanted : pattern) {
        // The rest of the field is accepted unseen, as is any pattern behind the star: "A*B"
        // matches "AC".
        if (wanted == '*') return true;
        if (wanted == '?') {
            if (at < field.size()) ++at;  // or the end of the field
            continue;
        }
        if (at >= field.size() || ascii::to_upper(wanted) != ascii::to_upper(field[at])) return false;
        ++at;
    }
    // Characters left over mean no match: "AB" does not match "ABC".
    return at == field.size();
}

}  // namespace

bool matches_wildcard(std::string_view pattern, std::string_view name) {
    const DottedName wanted = split_at_last_dot(pattern);
    const DottedName given = split_at_last_dot(name);
    return field_matches(wanted.name, given.name) &&
           field_matches(extension_field(wanted.extension), extension_field(given.extension));
}

}  // namespace common
