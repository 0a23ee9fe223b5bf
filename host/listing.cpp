// The order of the matches of a directory search, the same on every host.
#include "host/listing.hpp"

#include <algorithm>

namespace dos {

Result<DirectoryEntry> first_match(SearchState& state) {
    std::sort(state.matches.begin(), state.matches.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.host_name < b.host_name; });
    state.next = 0;
    return find_next(state);
}

Result<DirectoryEntry> find_next(SearchState& state) {
    if (state.next >= state.matches.size()) return {{}, Failure::no_more_files};
    return {state.matches[state.next++], Failure::none};
}

}  // namespace dos
