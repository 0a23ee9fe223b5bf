// The six include commands of the include writers: the format each one
// picks, from the command line to the writers, and the lines that describe
// them in usage texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_buffer.hpp"

namespace common {

enum class ElementSize : std::uint8_t { byte, word, doubleword };
enum class IncludeStyle : std::uint8_t { assembly, turbo_pascal };

// The bytes of one element: 1, 2 or 4.
constexpr int bytes_of(ElementSize size) {
    switch (size) {
    case ElementSize::byte:
        return 1;
    case ElementSize::word:
        return 2;
    case ElementSize::doubleword:
        break;
    }
    return 4;
}

// The values from smallest to largest.
struct ValueRange {
    std::int64_t smallest;
    std::int64_t largest;
};

struct IncludeFormat {
    std::string_view command;      // "-ab" ... "-pd"
    ElementSize size;
    IncludeStyle style;
    std::string_view directive;    // "db", "dw" or "dd"
    std::string_view line_prefix;  // TAB directive TAB, or two blanks
    std::string_view line_suffix;  // empty, or ","
    // What an element is ("a byte") and the values that it holds, signed
    // or unsigned, in either language.
    std::string_view element_name;
    ValueRange holds;
    // Made from those by `framed`: the frame of a full line as the
    // writers put it, the prefix, and the suffix with CR LF.
    ShortText line_head{};
    ShortText line_end{};
};

// Whether every value of `values` is one that `format`'s type holds.
constexpr bool holds_all(const IncludeFormat& format, ValueRange values) {
    return values.smallest >= format.holds.smallest && values.largest <= format.holds.largest;
}

// A format with what is made from its texts, while compiling: a prefix or
// suffix too long for its frame does not compile.
consteval IncludeFormat framed(IncludeFormat format) {
    format.line_head = short_text(format.line_prefix);
    format.line_end = short_text(format.line_suffix, "\r\n");
    return format;
}

// The six include commands and their formats. An assembler takes a byte
// or word as signed or unsigned, and so does Turbo Pascal (ShortInt or
// Byte, Integer or Word); a doubleword is 32 bits signed in both (dd,
// Longint).
inline constexpr std::array<IncludeFormat, 6> include_formats = {
    framed({"-ab", ElementSize::byte, IncludeStyle::assembly, "db", "\tdb\t", "", "a byte", {-128, 255}}),
    framed({"-aw", ElementSize::word, IncludeStyle::assembly, "dw", "\tdw\t", "", "a word", {-32768, 65535}}),
    framed({"-ad", ElementSize::doubleword, IncludeStyle::assembly, "dd", "\tdd\t", "", "a doubleword",
            {-2147483648, 2147483647}}),
    framed({"-pb", ElementSize::byte, IncludeStyle::turbo_pascal, "db", "  ", ",", "a byte", {-128, 255}}),
    framed({"-pw", ElementSize::word, IncludeStyle::turbo_pascal, "dw", "  ", ",", "a word", {-32768, 65535}}),
    framed({"-pd", ElementSize::doubleword, IncludeStyle::turbo_pascal, "dd", "  ", ",", "a doubleword",
            {-2147483648, 2147483647}}),
};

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
