// Decimal fields: an integer right-aligned in a minimum width, padded with
// blanks, never cut, with a leading "-" when negative.
#pragma once

#include <cstdint>

namespace common {

// Writes the field at `out` and gives the end of what was written; room
// for max(width, 20) characters is needed (20: -9223372036854775808).
char* put_decimal_field(char* out, std::int64_t value, int width);

}  // namespace common
