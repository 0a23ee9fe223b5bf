// The real-number syntax of the command line, the nearest-integer rule and
// the folded sine.
#include "sine/real_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

struct RealCase {
    std::string name;
    std::string text;
    std::optional<double> value;  // nothing: not a number
};

void PrintTo(const RealCase& row, std::ostream* out) { *out << row.name; }

class RealSyntax : public ::testing::TestWithParam<RealCase> {};

// Compares with exact equality: parsing has to give the very double of the table, not one close to
// it.
TEST_P(RealSyntax, ReadsTheValueOrRefuses) {
    const RealCase& row = GetParam();
    auto parsed = sine::parse_real(row.text);
    // Has to be an assertion: the lines below dereference both values, which is allowed only when
    // both are there. After it, an empty expected value means that the text was refused too, and
    // the test is done.
    ASSERT_EQ(parsed.has_value(), row.value.has_value()) << row.text;
    if (!row.value) return;
    EXPECT_EQ(*parsed, *row.value) << row.text;
    // The equality above cannot see this, as -0.0 == 0.0 is true. The rows "-0" and "-0.000e5"
    // expect a zero without a sign, and so do negative numbers too small for the format.
    EXPECT_EQ(std::signbit(*parsed), std::signbit(*row.value)) << row.text << ": the sign of the value";
}

// 2^126 x (2 - 2^-39) = 2^127 - 2^87, written out in decimal.
const std::string largest = "170141183460314489226776631181521715200";
// One double step (2^74) above it, still below 2^127.
const std::string above_largest = "170141183460314508116242562660102569984";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RealSyntax,
    ::testing::Values(
        RealCase{"whole", "5", 5.0},
        RealCase{"with_fraction", "5.25", 5.25},
        RealCase{"point_first", ".5", 0.5},
        RealCase{"point_last", "5.", 5.0},
        RealCase{"point_alone", ".", 0.0},
        RealCase{"signed_point_alone", "-.", 0.0},
        RealCase{"exponent_with_sign", "2E+2", 200.0},
        RealCase{"hexadecimal_exponent", "1e$10", 1e16},
        RealCase{"negative_hexadecimal_exponent", "1E-$A", 1e-10},
        RealCase{"hexadecimal_exponent_beyond_63", "1e$40", std::nullopt},
        // The exponent is read like an integer parameter: eight F digits are -1.
        RealCase{"hexadecimal_exponent_in_twos_complement", "1e$FFFFFFFF", 0.1},
        RealCase{"negative_fraction", "-2.5e0", -2.5},
        RealCase{"plus_sign", "+1.5e-1", 0.15},
        RealCase{"decimal_comma", "1,5", std::nullopt},
        RealCase{"exponent_letter_alone", "1e", std::nullopt},
        RealCase{"exponent_sign_alone", "1e+", std::nullopt},
        RealCase{"exponent_dollar_alone", "1e$", std::nullopt},
        RealCase{"sign_alone", "+", std::nullopt},
        RealCase{"empty", "", std::nullopt},
        RealCase{"exponent_without_mantissa", "e5", std::nullopt},
        RealCase{"second_point", "1.2.3", std::nullopt},
        RealCase{"second_sign", "--1", std::nullopt},
        RealCase{"trailing_letter", "1e5x", std::nullopt},
        RealCase{"beyond_largest_real", "1e39", std::nullopt},
        RealCase{"exponent_beyond_63", "1e64", std::nullopt},
        RealCase{"exponent_63_too_large_a_value", "1e63", std::nullopt},
        RealCase{"large_mantissa_small_exponent", "100e37", std::nullopt},
        RealCase{"digits_make_up_for_exponent", "0.0001e42", 1e38},
        RealCase{"largest_real_exactly", largest, 0x1.FFFFFFFFFEp+126},
        RealCase{"negative_largest_real", "-" + largest, -0x1.FFFFFFFFFEp+126},
        RealCase{"just_above_largest_real", above_largest, std::nullopt},
        RealCase{"below_smallest_real", "1e-39", 0.0},
        RealCase{"just_below_smallest_real", "-2.93873587705571e-39", 0.0},
        RealCase{"just_above_smallest_real", "2.93873587705572e-39", 2.93873587705572e-39},
        RealCase{"far_below_with_exponent_minus_63", "1e-63", 0.0},
        RealCase{"negative_zero", "-0", 0.0},
        RealCase{"negative_zero_with_exponent", "-0.000e5", 0.0}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST(NearestInteger, TakesHalvesAwayFromZero) {
    // Tells this rule from rounding to even, which would give 2 for 2.5 and 0 for 0.5. Negative
    // halves move down, so -2.5 gives -3; adding 0.5 and taking the floor would give -2.
    EXPECT_EQ(sine::nearest_integer(2.5), 3);
    EXPECT_EQ(sine::nearest_integer(-2.5), -3);
    EXPECT_EQ(sine::nearest_integer(-0.5), -1);
    EXPECT_EQ(sine::nearest_integer(0.5), 1);
    EXPECT_EQ(sine::nearest_integer(127.5), 128);
    EXPECT_EQ(sine::nearest_integer(2.6), 3);
    EXPECT_EQ(sine::nearest_integer(-1.4), -1);
    // The largest double below one half must not be pushed up by adding 0.5.
    EXPECT_EQ(sine::nearest_integer(0.49999999999999994), 0);
    // The comparison is between integers, so these small negative values give a plain 0.
    EXPECT_EQ(sine::nearest_integer(-0.49999999999999994), 0);
    EXPECT_EQ(sine::nearest_integer(-0.0), 0);
    EXPECT_EQ(sine::nearest_integer(4.9406564584124654e-324), 0);  // the smallest double
    EXPECT_EQ(sine::nearest_integer(-4.9406564584124654e-324), 0);
}

// Each half n + 0.5 with the doubles on either side of it: the half and
// the one above go to n + 1, the one below to n; their negatives likewise.
TEST(NearestInteger, TakesEveryHalfAwayFromZeroAndNothingBelowIt) {
    // The last whole part is 2147483646, because its half rounds to 2147483647, the largest result
    // allowed. The others spread over different magnitudes, where the step between neighbouring
    // doubles differs; at these sizes n + 0.5 is still exact.
    const std::int64_t whole_parts[] = {0, 1, 2, 3, 127, 4095, 67108867, 1073741824, 2147483646};
    for (std::int64_t n : whole_parts) {
        SCOPED_TRACE(n);
        double half = static_cast<double>(n) + 0.5;
        // nextafter gives the adjoining double in the direction of its second argument: toward 0.0
        // the one just below the half, toward 1e300 the one just above. For n = 0 the lower one is
        // 0.49999999999999994.
        double below = std::nextafter(half, 0.0), above = std::nextafter(half, 1e300);
        EXPECT_EQ(sine::nearest_integer(half), n + 1);
        EXPECT_EQ(sine::nearest_integer(below), n);
        EXPECT_EQ(sine::nearest_integer(above), n + 1);
        // The same three points mirrored: -2.5 has to reach -3, its neighbour nearer to zero stays
        // at -2, and the one farther out goes to -3.
        EXPECT_EQ(sine::nearest_integer(-half), -(n + 1));
        EXPECT_EQ(sine::nearest_integer(-below), -n);
        EXPECT_EQ(sine::nearest_integer(-above), -(n + 1));
    }
}

TEST(NearestInteger, EndsExactlyAtThe32BitLimits) {
    // The ends are not symmetric, as a 32-bit integer reaches one further below zero. Both of
    // these halves round to a number just outside, 2147483648 and -2147483649, and so are refused.
    const double largest_half = 2147483647.5, most_negative_half = -2147483648.5;
    EXPECT_EQ(sine::nearest_integer(2147483647.0), 2147483647);
    // One double below the refused half, the result is back in range. The limit applies to the
    // rounded value and not to the argument, which is itself above 2147483647 here.
    EXPECT_EQ(sine::nearest_integer(std::nextafter(largest_half, 0.0)), 2147483647);
    EXPECT_EQ(sine::nearest_integer(largest_half), std::nullopt);
    EXPECT_EQ(sine::nearest_integer(2147483648.0), std::nullopt);
    // Unlike its positive twin this half is accepted: away from zero it goes to -2147483648, the
    // lowest 32-bit number.
    EXPECT_EQ(sine::nearest_integer(-2147483647.5), -2147483648LL);
    EXPECT_EQ(sine::nearest_integer(-2147483648.0), -2147483648LL);
    EXPECT_EQ(sine::nearest_integer(std::nextafter(most_negative_half, 0.0)), -2147483648LL);
    EXPECT_EQ(sine::nearest_integer(most_negative_half), std::nullopt);
    EXPECT_EQ(sine::nearest_integer(-2147483649.0), std::nullopt);
    // Around 2^52, where every double is an integer or a half and a sloppy
    // rounding that adds 0.5 goes wrong: all beyond 32 bits.
    for (double near_2_52 : {4503599627370495.5, 4503599627370496.0, 4503599627370497.0}) {
        EXPECT_EQ(sine::nearest_integer(near_2_52), std::nullopt) << near_2_52;
        EXPECT_EQ(sine::nearest_integer(-near_2_52), std::nullopt) << near_2_52;
    }
    // Infinity and NaN have no integer at all. A NaN compares false with both limits, so a check
    // that only asks whether the value is too large or too small would let it pass.
    EXPECT_EQ(sine::nearest_integer(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(sine::nearest_integer(-std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(sine::nearest_integer(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

// The fraction decides at the edge: .4 is dropped and the value fits, .5 carries it over. Far
// larger values such as -1.7e38 must be refused before any conversion, since converting a double
// that the integer type cannot hold is undefined.
TEST(NearestInteger, RefusesResultsBeyond32Bits) {
    EXPECT_EQ(sine::nearest_integer(2147483647.4), 2147483647);
    EXPECT_EQ(sine::nearest_integer(2147483647.5), std::nullopt);
    EXPECT_EQ(sine::nearest_integer(-2147483648.4), -2147483648LL);
    EXPECT_EQ(sine::nearest_integer(-2147483648.5), std::nullopt);
    EXPECT_EQ(sine::nearest_integer(1e10), std::nullopt);
    EXPECT_EQ(sine::nearest_integer(-1.7e38), std::nullopt);
}

TEST(FoldedSine, IsExactlyZeroAtWholeHalfTurns) {
    // The zero must hold before the amplitude is applied. The plain sine of the double nearest pi
    // is about 1.2e-16, which an amplitude of 1e9 would raise to about 1.2e-7. The equality also
    // takes -0.0 as zero.
    for (double degrees : {0.0, 180.0, -180.0, 360.0, -360.0}) {
        EXPECT_EQ(sine::sine_term(degrees, 127.5), 0.0) << degrees;
        EXPECT_EQ(sine::sine_term(degrees, -1e9), 0.0) << degrees;
    }
    // What the fold avoids: the plain sine of the double nearest pi.
    EXPECT_NE(std::sin(sine::pi), 0.0);
}

// With a centre of 127.5 these terms give exactly 255 and 0, the ends of a byte table. Negative
// angles turn the sign, so -270 lies where 90 does.
TEST(FoldedSine, IsExactlyTheAmplitudeAtQuarterTurns) {
    EXPECT_EQ(sine::sine_term(90, 127.5), 127.5);
    EXPECT_EQ(sine::sine_term(270, 127.5), -127.5);
    EXPECT_EQ(sine::sine_term(-90, 127.5), -127.5);
    EXPECT_EQ(sine::sine_term(-270, 127.5), 127.5);
}

TEST(FoldedSine, FollowsTheSineEverywhereElse) {
    // Against the sine of the long double library, over two turns either way.
    const long double pi_l = 3.141592653589793238462643383279502884L;
    // The step of 0.37 lands away from the special angles above almost everywhere and gives nearly
    // 3900 points. Its rounding errors add up in degrees, but the expected value uses the same
    // variable, so they do not count.
    for (double degrees = -720; degrees <= 720; degrees += 0.37) {
        long double expected = std::sin(static_cast<long double>(degrees) / 180 * pi_l);
        // The tolerance allows for the angle itself: near two turns it is about 12.6 in radians,
        // where neighbouring doubles are some 1.8e-15 apart.
        EXPECT_NEAR(sine::sine_term(degrees, 1.0), static_cast<double>(expected), 4e-15) << degrees;
        // This half asks for exact equality: changing the sign of the angle may change nothing but
        // the sign of the result. folded_sine takes radians, hence the conversion that sine_term
        // does not need.
        EXPECT_EQ(sine::folded_sine(-degrees / 180 * sine::pi), -sine::folded_sine(degrees / 180 * sine::pi))
            << degrees;
    }
}

}  // namespace
