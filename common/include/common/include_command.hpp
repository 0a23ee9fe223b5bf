// The six include commands of the include writers: the format each one
// picks, from the command line to the writers, and the lines that describe
// them in usage texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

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
    std::string_view element_name;
    ValueRange holds;
};

// Whether every value of `values` is one that `format`'s type holds.
constexpr bool holds_all(const IncludeFormat& format, ValueRange values) {
    return values.smallest >= format.holds.smallest && values.largest <= format.holds.largest;
}

// The format of an element size in an include style.
IncludeFormat include_format(ElementSize size, IncludeStyle style);

// The format of the switch that equals `text` exactly, letter case
// included; nothing when none does.
std::optional<IncludeFormat> match_include_command(std::string_view text);

// The line for standard error of a command that is none of the six.
std::string not_an_include_command(std::string_view text);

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
