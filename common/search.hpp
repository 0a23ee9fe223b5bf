// The directory search of a wildcard pattern, one match at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/dos.hpp"

namespace common {

using SearchMatch = dos::DirectoryEntry;

class DirectorySearch {
public:
    // Starts the search over entries of every kind (read-only, hidden,
    // system, volume label, directory, archive); 0 when it found a match.
    std::uint16_t find_first(std::string_view pattern);
    // 0 when it found a further match.
    std::uint16_t find_next();
    // The match the last successful call found.
    const SearchMatch& match() const { return match_; }

private:
    dos::SearchState state_;
    SearchMatch match_;
};

}  // namespace common
