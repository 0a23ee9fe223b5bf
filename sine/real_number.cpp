// Real-number syntax and the nearest-integer rule.
#include "sine/real_number.hpp"

#include <charconv>
#include <string>

#include "common/command_line.hpp"

namespace sine {
namespace {

constexpr int largest_written_exponent = 63;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view take_digits(std::string_view text, std::size_t& at) {
    std::size_t start = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    return text.substr(start, at - start);
}

// mantissa x 10^exponent, rounded once to the nearest double, then held to
// the range of the 40-bit real.
std::optional<Real> scaled_value(bool negative, std::string_view whole, std::string_view fraction, int exponent) {
    std::string digits(whole);
    digits += fraction;
    std::size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) return 0.0;  // zero carries no sign
    std::size_t last = digits.find_last_not_of('0');
    // Decimal weight of the leading digit. Far outside the range the
    // answer is known without converting: 10^39 is beyond the largest
    // real and 10^-40 below the smallest.
    long weight = static_cast<long>(whole.size()) - 1 - static_cast<long>(lead) + exponent;
    if (weight > 38) return std::nullopt;
    if (weight < -40) return 0.0;
    std::string normal =
        digits.substr(lead, 1) + "." + digits.substr(lead + 1, last - lead) + "e" + std::to_string(weight);
    Real value = 0;
    auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (error != std::errc{} || end != normal.data() + normal.size()) return std::nullopt;
    if (value > largest_real) return std::nullopt;
    if (value < smallest_real) return 0.0;
    return negative ? -value : value;
}

}  // namespace

std::optional<Real> parse_real(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t at = 0;
    std::string_view whole = take_digits(text, at);
    bool point = at < text.size() && text[at] == '.';
    std::string_view fraction;
    if (point) fraction = take_digits(text, ++at);
    if (whole.empty() && !point) return std::nullopt;  // no mantissa at all

    int exponent = 0;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        // The exponent is written like an integer parameter.
        auto written = common::parse_integer(text.substr(at + 1));
        if (!written || *written < -largest_written_exponent || *written > largest_written_exponent)
            return std::nullopt;
        exponent = *written;
        at = text.size();
    }
    if (at != text.size()) return std::nullopt;
    return scaled_value(negative, whole, fraction, exponent);
}

std::optional<std::int32_t> nearest_integer(Real value) {
    if (!nearest_fits_32_bits(value)) return std::nullopt;
    return nearest_within_32_bits(value);
}

}  // namespace sine
