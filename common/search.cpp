// The directory search over the host's listing.
#include "common/search.hpp"

#include <algorithm>

#include "host/ascii.hpp"
#include "host/dos.hpp"

namespace common {

DottedName split_at_last_dot(std::string_view bare_name) {
    // With no dot, rfind gives npos, which min turns into the size, so the extension is empty;
    // "A.B.C" gives "A.B" and ".C".
    std::size_t dot = std::min(bare_name.rfind('.'), bare_name.size());
    return {bare_name.substr(0, dot), bare_name.substr(dot)};
}

NameParts split_name(std::string_view path) {
    auto last_separator = path.find_last_of("\\/:");
    // The separator stays with the directory part: "C:X.TXT" splits into "C:" and "X.TXT".
    std::size_t name_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
    std::string_view bare = path.substr(name_start);
    const DottedName dotted = split_at_last_dot(bare);
    return {path.substr(0, name_start), bare, dotted.name, dotted.extension};
}

Failure DirectorySearch::find_first(SearchPattern pattern, std::uint8_t attributes) {
    matches_.clear();
    next_ = 0;
    const std::string_view wanted = pattern.name;
    auto listed = dos::list_directory(pattern.directory);
    // The old matches are already cleared, so find_next after a failed listing gives
    // no_more_files.
    if (!listed.ok()) return listed.failure;
    // As DOS: hidden, system and directory entries only when asked for.
    constexpr std::uint8_t special = attribute::hidden | attribute::system | attribute::directory;
    // One special bit not asked for leaves an entry out: hidden plus system is skipped when only
    // hidden is asked. Braces evaluate left to right, so the name is upper-cased before it is
    // moved.
    for (dos::ListedEntry& entry : listed.value)
        if (matches_wildcard(wanted, entry.host_name) && (entry.attributes & special & ~attributes) == 0)
            matches_.push_back({ascii::upper_cased(entry.host_name), std::move(entry.host_name), entry.attributes});
    std::sort(matches_.begin(), matches_.end(),
              [](const SearchMatch& a, const SearchMatch& b) { return a.host_name < b.host_name; });
    return find_next();
}

Failure DirectorySearch::find_next() {
    if (next_ >= matches_.size()) return Failure::no_more_files;
    // Counts the matches given out, stopping at the size, so later calls keep failing.
    ++next_;
    return Failure::none;
}

}  // namespace common
