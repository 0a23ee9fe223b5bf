// The directory search over the host's.
#include "common/search.hpp"

namespace common {

dos::Failure DirectorySearch::find_first(std::string_view pattern) {
    auto found = dos::find_first(pattern, dos::attribute::all, state_);
    if (found.ok()) match_ = std::move(found.value);
    return found.failure;
}

dos::Failure DirectorySearch::find_next() {
    auto found = dos::find_next(state_);
    if (found.ok()) match_ = std::move(found.value);
    return found.failure;
}

}  // namespace common
