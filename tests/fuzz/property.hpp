// What the fuzz targets share: stating a property of the code under test.
// A property that fails ends the run with a message naming it (and the
// values involved), then aborts, which libFuzzer reports as a crash and
// keeps the input of.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Text with every byte outside 20h-7Eh (and the backslash) as \xNN, so a
// message shows exactly what was compared.
inline std::string shown(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out + "\"";
}

[[noreturn]] inline void fail(std::string_view property, std::string_view details = {}) {
    std::fprintf(stderr, "\nproperty failed: %.*s\n", static_cast<int>(property.size()), property.data());
    if (!details.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(details.size()), details.data());
    std::abort();
}

inline void require(bool holds, std::string_view property) {
    if (!holds) fail(property);
}

}  // namespace fuzz
