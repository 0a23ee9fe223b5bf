// The six include commands of the include writers: their codes, what a
// code decodes into, and the lines that describe them in usage texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Low four bits: element size; the bits above them: include style.
using IncludeCode = std::uint16_t;
inline constexpr IncludeCode no_include_command = 0;

enum class ElementSize : std::uint8_t { byte = 1, word = 2, doubleword = 3 };
enum class IncludeStyle : std::uint8_t { assembly = 0, turbo_pascal = 1 };

// The values from smallest to largest.
struct ValueRange {
    std::int64_t smallest;
    std::int64_t largest;
};

struct IncludeFormat {
    ElementSize size;
    IncludeStyle style;
    std::string_view directive;    // "db", "dw" or "dd"
    std::string_view line_prefix;  // TAB directive TAB, or two blanks
    std::string_view line_suffix;  // empty, or ","
    int bytes_per_element;         // 1, 2 or 4
    // What an element is ("a byte") and the values that it holds, signed
    // or unsigned, in either language.
    std::string_view type_name;
    ValueRange holds;
};

// Whether every value of `values` is one that `format`'s type holds.
constexpr bool holds_all(const IncludeFormat& format, ValueRange values) {
    return values.smallest >= format.holds.smallest && values.largest <= format.holds.largest;
}

// The code of the switch that equals `text` exactly, letter case included;
// no_include_command when none does.
IncludeCode match_include_command(std::string_view text);

// The line for standard error of a command that is none of the six.
std::string not_an_include_command(std::string_view text);

// Only for the six codes that match_include_command gives.
IncludeFormat decode_include_command(IncludeCode code);

// The six usage lines, in their order, without a blank in front.
inline constexpr std::array<std::string_view, 6> include_usage_lines = {
    "-ab: Assembly-style output file of bytes.",
    "-aw: Assembly-style output file of words.",
    "-ad: Assembly-style output file of doublewords.",
    "-pb: Turbo Pascal-style output file of bytes.",
    "-pw: Turbo Pascal-style output file of words.",
    "-pd: Turbo Pascal-style output file of doublewords.",
};

}  // namespace common
