// The directory search over the host's.
#include "common/search.hpp"

namespace common {

std::uint16_t DirectorySearch::find_first(std::string_view pattern) {
    auto found = dos::find_first(pattern, dos::attribute::all, state_);
    if (found.ok()) match_ = std::move(found.value);
    return found.failure;
}

std::uint16_t DirectorySearch::find_next() {
    auto found = dos::find_next(state_);
    if (found.ok()) match_ = std::move(found.value);
    return found.failure;
}

}  // namespace common
