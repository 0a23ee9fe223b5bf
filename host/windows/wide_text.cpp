// UTF-8 <-> UTF-16 conversion of names and the command line (see
// wide_text.hpp): pure text work.
#include "wide_text.hpp"

#include <cstdint>

namespace dos::wide {
namespace {

// Both directions work on one code point at a time: to_utf8 joins surrogate pairs and hands the
// value to append_utf8, while to_utf16 has next_code_point take a value off the bytes and
// append_utf16 split it again. Malformed UTF-8 does not stop the conversion; it costs one U+FFFD
// for each rejected byte. The append functions do not test for surrogates, which is what lets a
// lone one through.
constexpr char32_t replacement = 0xFFFD;

bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void append_utf8(std::string& out, char32_t c) {
    auto put = [&](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

void append_utf16(std::wstring& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<wchar_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    }
}

// One code point from `text` at `at` (moved past it). A byte that starts
// no valid sequence is one U+FFFD; a 3-byte surrogate is kept as it is.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    // Unsigned, because a negative char would pass the test for a one-byte lead.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 1) {
        ++at;
        return lead;
    }
    if (length == 0 || at + length > text.size()) {
        ++at;
        return replacement;
    }
    // Keeps the payload bits of the lead: for 0xE2, length 3, the mask is 0x0F and c starts as 2.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Only the lead is given up, so the byte that broke the sequence is tried as a lead
            // itself.
            ++at;
            return replacement;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as C0 80, which decodes to 0 but is below the 0x80 that two
    // bytes must reach.
    if (c < smallest[length] || c > 0x10FFFF) {
        ++at;
        return replacement;
    }
    at += length;
    return c;
}

}  // namespace

std::string to_utf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(static_cast<char16_t>(text[i + 1]))) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        append_utf8(out, c);
    }
    return out;
}

std::wstring to_utf16(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) append_utf16(out, next_code_point(text, at));
    return out;
}

}  // namespace dos::wide
