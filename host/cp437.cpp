// Code page 437 to UTF-8, so that a UTF-8 terminal draws the programs'
// box characters as lines and corners. Pure text work, no system calls.
#include "host/dos.hpp"

#include <array>

namespace dos {
namespace {

// Bytes 80h to FFh of code page 437, in order.
constexpr std::array<std::u8string_view, 128> upper_half = {
    u8"Ç", u8"ü", u8"é", u8"â", u8"ä", u8"à", u8"å", u8"ç",
    u8"ê", u8"ë", u8"è", u8"ï", u8"î", u8"ì", u8"Ä", u8"Å",
    u8"É", u8"æ", u8"Æ", u8"ô", u8"ö", u8"ò", u8"û", u8"ù",
    u8"ÿ", u8"Ö", u8"Ü", u8"¢", u8"£", u8"¥", u8"₧", u8"ƒ",
    u8"á", u8"í", u8"ó", u8"ú", u8"ñ", u8"Ñ", u8"ª", u8"º",
    u8"¿", u8"⌐", u8"¬", u8"½", u8"¼", u8"¡", u8"«", u8"»",
    u8"░", u8"▒", u8"▓", u8"│", u8"┤", u8"╡", u8"╢", u8"╖",
    u8"╕", u8"╣", u8"║", u8"╗", u8"╝", u8"╜", u8"╛", u8"┐",
    u8"└", u8"┴", u8"┬", u8"├", u8"─", u8"┼", u8"╞", u8"╟",
    u8"╚", u8"╔", u8"╩", u8"╦", u8"╠", u8"═", u8"╬", u8"╧",
    u8"╨", u8"╤", u8"╥", u8"╙", u8"╘", u8"╒", u8"╓", u8"╫",
    u8"╪", u8"┘", u8"┌", u8"█", u8"▄", u8"▌", u8"▐", u8"▀",
    u8"α", u8"ß", u8"Γ", u8"π", u8"Σ", u8"σ", u8"µ", u8"τ",
    u8"Φ", u8"Θ", u8"Ω", u8"δ", u8"∞", u8"φ", u8"ε", u8"∩",
    u8"≡", u8"±", u8"≥", u8"≤", u8"⌠", u8"⌡", u8"÷", u8"≈",
    u8"°", u8"∙", u8"·", u8"√", u8"ⁿ", u8"²", u8"■", u8"\u00A0",
};

}  // namespace

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            std::u8string_view glyph = upper_half[byte - 0x80];
            out.append(reinterpret_cast<const char*>(glyph.data()), glyph.size());
        }
    }
    return out;
}

}  // namespace dos
