// Fuzz target over the command tail: the split into parameters, the
// integer parameter and the real-number parameter of the sine programs.
// The input is the command tail. It checks that
// - the parameters are exactly the maximal runs of characters above 20h
//   (none empty, none holding a separator), nothing beyond the count, and
//   that joining them with blanks and splitting again gives them back;
// - parse_integer agrees with a reading of its own made here (sign, then
//   decimal in the 32-bit range or "$" and at most eight significant hex
//   digits as two's complement), and that a value it gives, printed back
//   in decimal and in "$" hexadecimal, reads as the same value;
// - parse_real agrees with strtod on the same mantissa and exponent held
//   to the 40-bit real's range (above it: refused, below it: 0), never
//   gives -0 or a value outside that range, and that a value it gives,
//   printed back with enough digits to round-trip, reads as the same value.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.hpp"
#include "sine/real_number.hpp"
#include "tests/fuzz/property.hpp"

namespace {

using fuzz::shown;

bool separates(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::vector<std::string> runs_above_blank(std::string_view tail) {
    std::vector<std::string> runs;
    std::string run;
    for (char c : tail) {
        if (!separates(c)) {
            run += c;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.empty()) runs.push_back(run);
    return runs;
}

std::vector<std::string> texts_of(const common::Parameters& parameters) {
    std::vector<std::string> texts;
    for (int n = 1; n <= parameters.count(); ++n) texts.emplace_back(parameters[n]);
    return texts;
}

void check_split(std::string_view tail, const common::Parameters& parameters) {
    std::vector<std::string> texts = texts_of(parameters);
    for (const std::string& text : texts) {
        fuzz::require(!text.empty(), "no parameter is empty");
        for (char c : text)
            if (separates(c)) fuzz::fail("no parameter holds a character of 20h or less", shown(text));
    }
    if (texts != runs_above_blank(tail)) fuzz::fail("the parameters are the runs of characters above 20h", shown(tail));
    fuzz::require(parameters[0].empty() && parameters[-1].empty() && parameters[parameters.count() + 1].empty(),
                  "a parameter outside 1..count is empty");

    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : " ") + text;
    if (texts_of(common::Parameters(joined)) != texts)
        fuzz::fail("the parameters joined by blanks split into the same parameters", shown(joined));
}

// ---- integer parameter

std::string_view without_leading_zeros(std::string_view digits) {
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    return digits;
}

bool all_of(std::string_view text, bool (*wanted)(char)) {
    for (char c : text)
        if (!wanted(c)) return false;
    return true;
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_decimal_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The integer parameter read with the standard library's conversions.
std::optional<std::int32_t> reference_integer(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool hexadecimal = !text.empty() && text.front() == '$';
    if (hexadecimal) text.remove_prefix(1);
    if (text.empty() || !all_of(text, hexadecimal ? is_hex_digit : is_decimal_digit)) return std::nullopt;
    std::string_view significant = without_leading_zeros(text);
    if (hexadecimal) {
        if (significant.size() > 8) return std::nullopt;
        std::uint32_t magnitude = 0;
        std::from_chars(significant.data(), significant.data() + significant.size(), magnitude, 16);
        std::uint32_t bits = negative ? ~magnitude + 1 : magnitude;
        return static_cast<std::int32_t>(bits >= 0x80000000u ? std::int64_t{bits} - 0x100000000 : std::int64_t{bits});
    }
    if (significant.size() > 10) return std::nullopt;
    std::int64_t magnitude = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), magnitude);
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string hexadecimal_text(std::uint32_t bits) {
    char digits[8];
    auto end = std::to_chars(digits, digits + sizeof digits, bits, 16).ptr;
    return "$" + std::string(digits, end);
}

void check_integer(std::string_view text) {
    std::optional<std::int32_t> parsed = common::parse_integer(text);
    std::optional<std::int32_t> expected = reference_integer(text);
    if (parsed != expected)
        fuzz::fail("parse_integer reads the decimal or $ hexadecimal integer in 32 bits",
                   shown(text) + " gave " + (parsed ? std::to_string(*parsed) : "nothing") + ", expected " +
                       (expected ? std::to_string(*expected) : "nothing"));
    if (!parsed) return;
    std::int32_t value = *parsed;
    auto bits = static_cast<std::uint32_t>(value);
    const std::string printed[] = {
        std::to_string(value),
        hexadecimal_text(bits),
        "-" + hexadecimal_text(~bits + 1),  // two's complement: -$X reads as 0 - X
        (value >= 0 ? "+" : "") + std::to_string(value),
    };
    for (const std::string& again : printed)
        if (common::parse_integer(again) != value)
            fuzz::fail("an integer printed back reads as the same value", shown(text) + " printed as " + shown(again));
}

// ---- real parameter

// The real syntax read with strtod: the same mantissa and exponent, the
// value held to the range of the 40-bit real.
std::optional<double> reference_real(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t at = 0;
    while (at < text.size() && is_decimal_digit(text[at])) ++at;
    std::string_view whole = text.substr(0, at);
    std::string_view fraction;
    bool point = at < text.size() && text[at] == '.';
    if (point) {
        std::size_t start = ++at;
        while (at < text.size() && is_decimal_digit(text[at])) ++at;
        fraction = text.substr(start, at - start);
    }
    if (whole.empty() && !point) return std::nullopt;
    std::int32_t exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::optional<std::int32_t> written = reference_integer(text.substr(at + 1));
        if (!written || *written < -63 || *written > 63) return std::nullopt;
        exponent = *written;
        at = text.size();
    }
    if (at != text.size()) return std::nullopt;
    if (whole.find_first_not_of('0') == std::string_view::npos && fraction.find_first_not_of('0') == std::string_view::npos)
        return 0.0;
    std::string decimal = std::string(whole) + "." + std::string(fraction) + "e" + std::to_string(exponent);
    double magnitude = std::strtod(decimal.c_str(), nullptr);
    if (magnitude > sine::largest_real) return std::nullopt;
    if (magnitude < sine::smallest_real) return 0.0;
    return negative ? -magnitude : magnitude;
}

bool same_real(std::optional<double> a, std::optional<double> b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (*a == *b && std::signbit(*a) == std::signbit(*b));
}

std::string real_text(std::optional<double> value) {
    if (!value) return "nothing";
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", *value);
    return text;
}

void check_real(std::string_view text) {
    std::optional<double> parsed = sine::parse_real(text);
    std::optional<double> expected = reference_real(text);
    if (!same_real(parsed, expected))
        fuzz::fail("parse_real reads mantissa x 10^exponent, held to the 40-bit real's range",
                   shown(text) + " gave " + real_text(parsed) + ", expected " + real_text(expected));
    if (!parsed) return;
    double value = *parsed;
    fuzz::require(std::isfinite(value) && std::fabs(value) <= sine::largest_real, "a real lies within the largest real");
    fuzz::require(value == 0 || std::fabs(value) >= sine::smallest_real, "a real below the smallest reads as 0");
    fuzz::require(!(value == 0 && std::signbit(value)), "a real is never -0");

    char shortest[64];
    auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    const std::string printed[] = {std::string(shortest, end), real_text(value)};
    for (const std::string& again : printed)
        if (!same_real(sine::parse_real(again), value))
            fuzz::fail("a real printed back with round-trip digits reads as the same value",
                       shown(text) + " printed as " + shown(again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view tail(reinterpret_cast<const char*>(data), size);
    common::Parameters parameters(tail);
    check_split(tail, parameters);
    for (int n = 1; n <= parameters.count(); ++n) {
        check_integer(parameters[n]);
        check_real(parameters[n]);
    }
    return 0;
}
