// The include commands and the formats they pick.
#include "common/include_command.hpp"

namespace common {
namespace {

struct Switch {
    std::string_view text;
    ElementSize size;
    IncludeStyle style;
};

constexpr std::array<Switch, 6> switches = {{
    {"-ab", ElementSize::byte, IncludeStyle::assembly},
    {"-aw", ElementSize::word, IncludeStyle::assembly},
    {"-ad", ElementSize::doubleword, IncludeStyle::assembly},
    {"-pb", ElementSize::byte, IncludeStyle::turbo_pascal},
    {"-pw", ElementSize::word, IncludeStyle::turbo_pascal},
    {"-pd", ElementSize::doubleword, IncludeStyle::turbo_pascal},
}};

}  // namespace

std::optional<IncludeFormat> match_include_command(std::string_view text) {
    for (const Switch& s : switches)
        if (s.text == text) return include_format(s.size, s.style);
    return std::nullopt;
}

std::string not_an_include_command(std::string_view text) {
    return std::string(text) + ": not an include command (-ab, -aw, -ad, -pb, -pw or -pd, in lower case)";
}

IncludeFormat include_format(ElementSize size, IncludeStyle style) {
    bool assembly = style == IncludeStyle::assembly;
    // An assembler takes a byte or word as signed or unsigned, and so does
    // Turbo Pascal (ShortInt or Byte, Integer or Word); a doubleword is
    // 32 bits signed in both (dd, Longint).
    switch (size) {
    case ElementSize::byte:
        return {size, style, "db", assembly ? "\tdb\t" : "  ", assembly ? "" : ",", 1, "a byte", {-128, 255}};
    case ElementSize::word:
        return {size, style, "dw", assembly ? "\tdw\t" : "  ", assembly ? "" : ",", 2, "a word", {-32768, 65535}};
    case ElementSize::doubleword:
        break;
    }
    return {ElementSize::doubleword, style, "dd", assembly ? "\tdd\t" : "  ", assembly ? "" : ",", 4,
            "a doubleword", {-2147483648, 2147483647}};
}

}  // namespace common
