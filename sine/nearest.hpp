// The nearest-integer rule of the tables, inline for the table writer's
// loop: halves away from zero, without a library rounding call (some C
// runtimes round 0.49999999999999994 up to 1), exact for every double.
#pragma once

#include <cstdint>

#include "sine/real_number.hpp"

namespace sine {

// Whether the integer nearest to `value` lies in the 32-bit signed range;
// false for NaN. Both bounds are exact in a double.
inline bool nearest_fits_32_bits(Real value) { return value > -2147483648.5 && value < 2147483647.5; }

// The integer nearest to `value`, halves away from zero; only for a value
// that nearest_fits_32_bits accepts. The whole part is taken towards zero
// by the conversion, and the rest, value minus its whole part, is exact in
// a double whatever the value: so is the comparison with one half. The
// bounds above keep the step away from zero within 32 bits.
inline std::int32_t nearest_within_32_bits(Real value) {
    auto whole = static_cast<std::int32_t>(value);
    Real rest = value - static_cast<Real>(whole);
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

}  // namespace sine
