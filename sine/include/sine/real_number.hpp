// The real numbers of the sine tables: their range, their command-line
// syntax, the nearest-integer rule and the sine that the tables sample.
//
// The tables are defined on a base-2 real of 40 significant bits whose
// magnitudes reach from 2^-128 to 2^126 x (2 - 2^-39). A double has more
// bits and more range, so it serves; the range of the 40-bit real is
// enforced where the tables depend on it (parsing, overflow of a result).
#pragma once

#include <cmath>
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
// lies outside the 32-bit signed range. Exact for every double, with no
// library rounding call (some C runtimes round 0.49999999999999994 to 1).
std::optional<std::int32_t> nearest_integer(Real value);

// The two halves of nearest_integer, inline for the table writer's loop.
// Whether the nearest integer lies in the 32-bit signed range (false for
// NaN); both bounds are exact in a double.
inline bool nearest_fits_32_bits(Real value) { return value > -2147483648.5 && value < 2147483647.5; }

// The nearest integer of a value that nearest_fits_32_bits accepts. The
// conversion takes the whole part towards zero; the rest, the value minus
// its whole part, is exact in a double whatever the value, and so is its
// comparison with one half. The bounds above keep the step away from zero
// within 32 bits.
inline std::int32_t nearest_within_32_bits(Real value) {
    auto whole = static_cast<std::int32_t>(value);
    Real rest = value - static_cast<Real>(whole);
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

// sin(radians), with whole turns removed and the rest folded into the
// first quarter turn by `pi`: exactly 0 at 0, pi and 2 pi either sign.
// Inline, as the table writer calls it once per entry.
inline Real folded_sine(Real radians) {
    bool negative = radians < 0;
    Real a = std::fmod(std::fabs(radians), 2 * pi);  // exact: whole turns off
    // Both folds are exact subtractions of numbers within a factor of two
    // of each other, so pi itself lands on exactly 0.
    if (a >= pi) {
        a -= pi;
        negative = !negative;
    }
    if (a > pi / 2) a = pi - a;
    Real s = std::sin(a);
    if (s == 0) return 0;
    return negative ? -s : s;
}

// amplitude x sin(angle in degrees), in the order angle / 180, x pi, sine,
// x amplitude.
inline Real sine_term(Real degrees, Real amplitude) { return folded_sine(degrees / 180 * pi) * amplitude; }

}  // namespace sine
