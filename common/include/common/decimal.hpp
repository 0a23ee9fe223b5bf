// Decimal fields: an integer right-aligned in a minimum width, padded with
// blanks, never cut, with a leading "-" when negative.
#pragma once

#include <array>
#include <cstdint>

namespace common {

// The decimal digits of 0..99 in pairs, for fields built two digits at a
// time.
inline constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the field at `out` and gives the end of what was written; room
// for max(width, 20) characters is needed (20: -9223372036854775808).
char* put_decimal_field(char* out, std::int64_t value, int width);

}  // namespace common
