// The real numbers of the sine tables: their range, their command-line
// syntax, the nearest-integer rule and the sine that the tables sample.
//
// The tables are defined on a base-2 real of 40 significant bits whose
// magnitudes reach from 2^-128 to 2^126 x (2 - 2^-39). A double has more
// bits and more range, so it serves; the range of the 40-bit real is
// enforced where the tables depend on it (parsing, overflow of a result).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sine {

using Real = double;

// 2^126 x (2 - 2^-39), exact in a double.
inline constexpr Real largest_real = 0x1.FFFFFFFFFEp+126;
// 2^-128: magnitudes below it read as 0.
inline constexpr Real smallest_real = 0x1p-128;

// The pi that converts degrees and folds the sine; the same value in both
// places is what makes the sine of 180 degrees exactly 0.
inline constexpr Real pi = 3.141592653589793;

// An optional sign, a mantissa of digits with an optional point (at least
// one digit or the point), then optionally E or e and an exponent in the
// integer syntax ("$" hexadecimal allowed) within -63..63. Nothing when
// the text breaks the syntax or the value exceeds the largest real; a
// value below the smallest real, and -0, give +0.
std::optional<Real> parse_real(std::string_view text);

// The integer nearest to `value`, halves away from zero; nothing when it
// lies outside the 32-bit signed range.
std::optional<std::int32_t> nearest_integer(Real value);

// sin(radians), with whole turns removed and the rest folded into the
// first quarter turn by `pi`: exactly 0 at 0, pi and 2 pi either sign.
Real folded_sine(Real radians);

// amplitude x sin(angle in degrees), in the order angle / 180, x pi, sine,
// x amplitude.
Real sine_term(Real degrees, Real amplitude);

}  // namespace sine
