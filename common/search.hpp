// The directory search of a wildcard pattern, one match at a time.
#pragma once

#include <string_view>

#include "host/dos.hpp"

namespace common {

using SearchMatch = dos::DirectoryEntry;

class DirectorySearch {
public:
    // Starts the search over entries of every kind (read-only, hidden,
    // system, volume label, directory, archive); Failure::none when it
    // found a match.
    dos::Failure find_first(std::string_view pattern);
    // Failure::none when it found a further match.
    dos::Failure find_next();
    // The match the last successful call found.
    const SearchMatch& match() const { return match_; }

private:
    dos::SearchState state_;
    SearchMatch match_;
};

}  // namespace common
