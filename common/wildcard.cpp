// The DOS wildcard match of directory search names: pure text work.
#include "common/search.hpp"

#include "host/ascii.hpp"

namespace common {
namespace {

// Matches names and extensions separately, each split at the last dot and compared without regard
// to letter case. A name without a dot has an empty extension, so "*.*" matches "README" too.
struct Fields {
    std::string_view name;
    std::string_view extension;
};

Fields split_at_last_dot(std::string_view text) {
    auto dot = text.rfind('.');
    if (dot == std::string_view::npos) return {text, {}};
    return {text.substr(0, dot), text.substr(dot + 1)};
}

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
    Fields wanted = split_at_last_dot(pattern);
    Fields given = split_at_last_dot(name);
    return field_matches(wanted.name, given.name) && field_matches(wanted.extension, given.extension);
}

}  // namespace common
