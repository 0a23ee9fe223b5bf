// The rules of the DOS services that are the same on every host, written
// once for both bodies (posix/, windows/): how a path is taken apart, what
// a name with a separator at its end means, and how an answer line is
// taken from a stream. Pure; no system headers: each body brings its own
// system calls.
#pragma once

#include <optional>
#include <string>

#include "host/failure.hpp"

namespace dos::rules {

// "/" separates like "\" wherever a path is taken apart (char or wchar_t).
template <typename Char>
constexpr bool is_separator(Char c) {
    return c == Char('\\') || c == Char('/');
}

template <typename Text>
constexpr bool ends_with_separator(const Text& path) {
    return !path.empty() && is_separator(path.back());
}

// A name with a separator at its end names a directory, as DOS reads it.
// Where the system found no file by it (2), or refused it as a directory
// (5), and no directory has that name, the path is not found (3): the name
// is a file's or nobody's.
template <typename Text>
constexpr Failure as_directory_name(const Text& path, Failure system_failure, bool directory_exists) {
    const bool file_or_nobody = system_failure == Failure::file_not_found || system_failure == Failure::access_denied;
    return ends_with_separator(path) && !directory_exists && file_or_nobody ? Failure::path_not_found : system_failure;
}

// The next answer line of a stream read a byte at a time by `read_byte`
// (nothing at the end of the input), so that nothing after the line is
// taken from the stream: the line without its LF; a last line without one
// as it is; nothing when the input ended before its first byte.
template <typename ReadByte>
std::optional<std::string> line_of_bytes(ReadByte read_byte) {
    std::string line;
    while (const std::optional<char> byte = read_byte()) {
        if (*byte == '\n') return line;
        line += *byte;
    }
    if (line.empty()) return std::nullopt;
    return line;
}

}  // namespace dos::rules
