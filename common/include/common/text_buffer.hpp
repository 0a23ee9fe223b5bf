// Text put into a fixed buffer: the copy helpers of the writers.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace common {

// Copies `text` to `out` and gives the end of what was written. std::copy,
// not memcpy: an empty text may have no data pointer.
inline char* put_text(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

// A short piece of text (at most four characters: a line prefix such as
// TAB dd TAB, a line suffix with CR LF) put with one store of four; what
// lies beyond its size is overwritten by what follows.
struct ShortText {
    static constexpr std::size_t room = 4;
    std::array<char, room> padded{' ', ' ', ' ', ' '};
    std::size_t size = 0;
};

// Never defined nor constexpr: called only for a text that does not fit,
// it stops the compilation of short_text with its name.
void short_text_longer_than_its_room();

// `first` then `second`, made while compiling.
consteval ShortText short_text(std::string_view first, std::string_view second = {}) {
    if (first.size() + second.size() > ShortText::room) short_text_longer_than_its_room();
    ShortText text;
    text.size = first.size() + second.size();
    std::copy(second.begin(), second.end(), std::copy(first.begin(), first.end(), text.padded.begin()));
    return text;
}

// std::copy of the fixed four characters, which the compiler makes one
// store; memcpy would be a checked library call in a fortified build, once
// per line.
inline char* put_short_text(char* out, const ShortText& text) {
    std::copy(text.padded.begin(), text.padded.end(), out);
    return out + text.size;
}

}  // namespace common
