// Decimal fields: an integer right-aligned in a minimum width, padded with
// blanks, never cut, with a leading "-" when negative.
#pragma once

#include <cstdint>
#include <string>

namespace common {

// Longest field of a 64-bit value, sign included.
inline constexpr int max_decimal_digits = 20;

// Writes the field at `out` and gives the end of what was written; room
// for max(width, 20) characters is needed.
char* put_decimal_field(char* out, std::int64_t value, int width);

std::string decimal_field(std::int64_t value, int width);

}  // namespace common
