// What the host bodies of the directory search share: the matches of a
// search in ascending byte order of their host names, given one at a time.
// Pure; no system headers.
#pragma once

#include "host/dos.hpp"

namespace dos {

// Sorts the matches listed into `state` and gives the first of them.
Result<DirectoryEntry> first_match(SearchState& state);

}  // namespace dos
