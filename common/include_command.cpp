// Matching and decoding of the include commands.
#include "common/include_command.hpp"

namespace common {
namespace {

struct Switch {
    std::string_view text;
    IncludeCode code;
};

constexpr std::array<Switch, 6> switches = {{
    {"-ab", 0x01},
    {"-aw", 0x02},
    {"-ad", 0x03},
    {"-pb", 0x11},
    {"-pw", 0x12},
    {"-pd", 0x13},
}};

}  // namespace

IncludeCode match_include_command(std::string_view text) {
    for (const Switch& s : switches)
        if (s.text == text) return s.code;
    return no_include_command;
}

std::string not_an_include_command(std::string_view text) {
    return std::string(text) + ": not an include command (-ab, -aw, -ad, -pb, -pw or -pd, in lower case)";
}

IncludeFormat decode_include_command(IncludeCode code) {
    auto size = static_cast<ElementSize>(code & 0x0F);
    auto style = static_cast<IncludeStyle>(code >> 4);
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
