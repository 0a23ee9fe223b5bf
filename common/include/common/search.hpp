// The directory search of a wildcard pattern, one match at a time, over
// the host's listing of a directory. The split of the pattern, the DOS
// wildcard rule, the attribute mask and the order of the matches are
// written here once, the same on every host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.hpp"
#include "host/types.hpp"

namespace common {

namespace attribute = dos::attribute;

// A bare name (no directory: a pattern's last name, a host entry's name)
// split at its last ".": the name part before it, and the extension from
// it on, with the dot (empty without one). Host names may hold several
// dots: "MY.PIC.LBM" is "MY.PIC" and ".LBM". The one split of a name, for
// the pattern, the wildcard rule and the names made after a match.
struct DottedName {
    std::string_view name;
    std::string_view extension;
};

DottedName split_at_last_dot(std::string_view bare_name);

// A path or pattern as typed, taken apart: the directory part up to and
// including its last "\", "/" or ":"; the bare name after it, and that
// split at its last "." (split_at_last_dot).
struct NameParts {
    std::string_view directory;
    std::string_view bare_name;
    std::string_view name;
    std::string_view extension;
};

NameParts split_name(std::string_view path);

// The DOS wildcard rule, without the 8.3 length limits: pattern and name
// are each split at their last "." into a name field and an extension
// field; within a field "?" matches one character or the end of the
// field, "*" the rest of the field, and a-z compare without case.
bool matches_wildcard(std::string_view pattern, std::string_view name);

// One entry found by the search.
struct SearchMatch {
    std::string name;       // as DOS reports it: the host name with a-z upper-cased
    std::string host_name;  // the entry's own spelling, to open it by (EntryName)
    std::uint8_t attributes = 0;
};

// What a search looks for, in its two parts: the directory to list (a DOS
// path; empty for the current directory) and the pattern of a bare name
// ("?" and "*" allowed) that its entries must match.
struct SearchPattern {
    std::string_view directory;
    std::string_view name;
};

class DirectorySearch {
public:
    // Starts the search: the entries of the directory that match the name
    // pattern and whose hidden, system and directory attributes are all in
    // the mask, in ascending byte order of their host names.
    // Failure::none when it found one; Failure::no_more_files when nothing
    // matches; Failure::path_not_found for a directory that cannot be
    // listed.
    Failure find_first(SearchPattern pattern, std::uint8_t attributes = attribute::all);
    // Failure::none when it found a further match.
    Failure find_next();
    // The match the last successful call found.
    const SearchMatch& match() const { return matches_[next_ - 1]; }

private:
    std::vector<SearchMatch> matches_;
    std::size_t next_ = 0;
};

}  // namespace common
