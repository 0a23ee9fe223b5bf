// The decimal fields of full lines. The characters of a field are
// gathered in a 64-bit integer, the first character in the lowest byte,
// and stored at once together with the ", " in front of it: bytes and
// words straight from a table of all their fields. A doubleword's digits
// come four at a time from a table, zero-padded; a "cut" subtracted from
// them then turns the leading zeros into blanks and puts the sign. The cut
// is looked up by the shape of the field, so the sign takes no branch, and
// the number of digits only one, on numbers below 10^8.
#include "datainc/element_fields.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

namespace datainc {
namespace {

// The text of a field is an integer whose lowest byte is its first
// character: the order of the characters in memory on a little-endian
// host, the only kind the suite is built for.
static_assert(std::endian::native == std::endian::little, "the fields are put as little-endian integers");

using common::ElementSize;
constexpr int elements_per_line = 8;

// Up to eight characters as one integer, the first in the lowest byte.
constexpr std::uint64_t text_bytes(std::string_view text) {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    return bytes;
}

// The eight characters of `text` at `at`, as one store. A copy of a size
// the compiler sees, and std::copy, not memcpy: in a fortified build a
// memcpy is checked against the room left in the output block, which is
// known only at run time, so each field would cost a library call.
void store_text(char* at, std::uint64_t text) {
    auto characters = std::bit_cast<std::array<char, 8>>(text);
    std::copy(characters.begin(), characters.end(), at);
}

constexpr std::uint64_t every_byte(char c) { return 0x0101010101010101u * static_cast<unsigned char>(c); }
constexpr std::uint64_t separator = text_bytes(", ");

// The fields of width 3 of all byte values, each behind its ", ", padded
// to eight bytes with zeros.
constexpr auto byte_fields = [] {
    std::array<std::uint64_t, 256> fields{};
    for (int v = 0; v < 256; ++v) {
        const char field[] = {',', ' ', v >= 100 ? static_cast<char>('0' + v / 100) : ' ',
                              v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ', static_cast<char>('0' + v % 10)};
        fields[static_cast<std::size_t>(v)] = text_bytes({field, sizeof field});
    }
    return fields;
}();

// Four digits, zero-padded, of every number below 10000.
constexpr auto four_digits = [] {
    std::array<std::uint32_t, 10000> digits{};
    for (int v = 0; v < 10000; ++v) {
        const char text[] = {static_cast<char>('0' + v / 1000), static_cast<char>('0' + v / 100 % 10),
                             static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
        digits[static_cast<std::size_t>(v)] = static_cast<std::uint32_t>(text_bytes({text, sizeof text}));
    }
    return digits;
}();

std::uint64_t four_digit_text(std::uint32_t value) { return four_digits[value]; }

// What turns a text of digits into `shape`, a field with its shown digits
// as '0': subtracted from the text, 10h turns a '0' into a blank and 03h
// turns one into a '-'. No byte borrows from the next, since the cut
// bytes are leading zeros, 30h each.
constexpr std::uint64_t cut(std::string_view shape) {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < shape.size(); ++i)
        bytes |= std::uint64_t{shape[i] == ' ' ? '0' - ' ' : shape[i] == '-' ? '0' - '-' : 0u} << (8 * i);
    return bytes;
}

// The number of leading '0' of a text of digits, at most `longest` (the
// last digit always shows). Its bytes that are not '0' have a bit set in
// text ^ "00000000"; the bit at 8 * longest stops the count there.
// countr_zero counts from the first character, the lowest byte, on.
std::size_t leading_zeros(std::uint64_t digits, int longest) {
    std::uint64_t not_zero = (digits ^ every_byte('0')) | std::uint64_t{1} << (8 * longest);
    return static_cast<std::size_t>(std::countr_zero(not_zero) / 8);
}

// A doubleword field (width 10, or 11 from -1000000000 down) is split at
// 10^8 into its front, the part above (`high`, 0..21) with the sign, and
// the eight lower digits. For `high` 1..21 the front is all there is to
// the shape: two or three characters, ready in a table by `high` and sign.
// For `high` 0 the front is blank and the shape depends on the leading
// zeros of the lower digits (the sign goes in front of the first digit
// shown, which is in the front only with eight digits).
struct DoublewordShapes {
    // Row `high` for 1..21, row 22 + the leading zeros for `high` 0 (row
    // 0 is not used); the positive shape at 2 * row, the negative one
    // after it.
    static constexpr int by_zeros = 22;
    static constexpr std::size_t count = 2 * (by_zeros + 8);
    std::array<std::uint64_t, count> front;      // behind ", ", padded to eight bytes
    std::array<std::uint64_t, count> lower_cut;  // of the lower eight
    std::array<std::uint64_t, count> size;       // of ", " and the field
};

// One shape: the field with its digits as '0', those of `high` as they are.
constexpr void set_doubleword_shape(DoublewordShapes& shapes, int row, bool negative) {
    int high = row < DoublewordShapes::by_zeros ? row : 0;
    int digits = high >= 10 ? 10 : high > 0 ? 9 : 8 - (row - DoublewordShapes::by_zeros);
    int length = digits == 10 && negative ? 11 : 10;
    std::array<char, 11> field{};
    for (int i = 0; i < length; ++i) field[static_cast<std::size_t>(i)] = i < length - digits ? ' ' : '0';
    if (negative) field[static_cast<std::size_t>(length - digits - 1)] = '-';
    if (high >= 10) field[static_cast<std::size_t>(length - 10)] = static_cast<char>('0' + high / 10);
    if (high > 0) field[static_cast<std::size_t>(length - 9)] = static_cast<char>('0' + high % 10);
    auto front = static_cast<std::size_t>(length - 8);
    auto at = static_cast<std::size_t>(2 * row + (negative ? 1 : 0));
    shapes.front[at] = text_bytes({field.data(), front}) << 16 | separator;
    shapes.lower_cut[at] = cut({field.data() + front, 8});
    shapes.size[at] = static_cast<std::uint64_t>(2 + length);
}

constexpr DoublewordShapes doubleword_shapes = [] {
    DoublewordShapes shapes{};
    for (int row = 1; row < DoublewordShapes::by_zeros + 8; ++row) {
        set_doubleword_shape(shapes, row, false);
        set_doubleword_shape(shapes, row, true);
    }
    return shapes;
}();

// The first line prefix's last two characters are where the first
// field's ", " lands (see put_lines).
static_assert(std::ranges::all_of(common::include_formats, [](const common::IncludeFormat& format) {
    return format.line_head.size >= 2;
}));

std::uint32_t byte_at(const std::byte* bytes, int i) { return std::to_integer<std::uint32_t>(bytes[i]); }


// The eight bytes stored are the five characters and three of padding.
inline char* put_byte_field(char* at, std::uint8_t value) {
    store_text(at, byte_fields[value]);
    return at + 5;
}

// The front goes first (eight bytes), the lower digits over its spare
// bytes, ending where the field ends.
inline char* put_doubleword_field(char* at, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    std::uint32_t negative = bits >> 31;
    std::uint32_t magnitude = value < 0 ? 0u - bits : bits;  // made a conditional move, no branch
    // Both quotients straight from the magnitude, so that neither
    // multiplication waits for the other.
    std::uint32_t high = magnitude / 100000000;
    std::uint32_t ten_thousands = magnitude / 10000;
    std::uint64_t lower = four_digit_text(ten_thousands - 10000 * high) |
                          four_digit_text(magnitude - 10000 * ten_thousands) << 32;
    // The one branch the compiler makes, on a number below 10^8: rare in
    // random data and mostly one way in real data. Without it the shape
    // would wait for the digits.
    std::size_t row = high != 0 ? high : DoublewordShapes::by_zeros + leading_zeros(lower, 7);
    std::size_t shape = 2 * row + negative;
    std::size_t size = doubleword_shapes.size[shape];
    store_text(at, doubleword_shapes.front[shape]);
    store_text(at + size - 8, lower - doubleword_shapes.lower_cut[shape]);
    return at + size;
}

// The eight fields of one line, the first one's ", " included.
template <ElementSize size>
char* put_line_fields(char* at, const std::byte* elements, const WordFields* words) {
    for (int i = 0; i < elements_per_line; ++i) {
        if constexpr (size == ElementSize::byte) {
            at = put_byte_field(at, std::to_integer<std::uint8_t>(elements[i]));
        } else if constexpr (size == ElementSize::word) {
            auto value = static_cast<std::uint16_t>(byte_at(elements, 2 * i) | byte_at(elements, 2 * i + 1) << 8);
            store_text(at, words->text_of(value));
            at += 7;
        } else {
            const std::byte* e = elements + 4 * i;
            at = put_doubleword_field(
                at, static_cast<std::int32_t>(byte_at(e, 0) | byte_at(e, 1) << 8 | byte_at(e, 2) << 16 | byte_at(e, 3) << 24));
        }
    }
    return at;
}

// The frame is copied, so that it stays in registers: the compiler cannot
// tell that the text stored does not change the caller's copy.
template <ElementSize size>
char* put_lines(char* out, const std::byte* elements, std::size_t lines, LineFrame frame) {
    constexpr std::size_t line_bytes = elements_per_line * common::bytes_of(size);
    const std::array<char, 2> head_end = {frame.head.padded[frame.head.size - 2], frame.head.padded[frame.head.size - 1]};
    for (; lines > 0; --lines, elements += line_bytes) {
        char* fields = common::put_short_text(out, frame.head);
        // The first field's ", " lands on the end of the head: put back.
        out = put_line_fields<size>(fields - 2, elements, frame.words);
        std::copy(head_end.begin(), head_end.end(), fields - 2);
        out = common::put_short_text(out, frame.end);
    }
    return out;
}

}  // namespace

// Counting up in text: the last digit goes up by one, a 9 turns into a 0
// and carries into the character in front, where a blank becomes a 1.
void WordFields::make() {
    std::array<char, 8> text{',', ' ', ' ', ' ', ' ', ' ', '0', '\0'};
    for (std::uint64_t& field : fields_) {
        field = std::bit_cast<std::uint64_t>(text);
        std::size_t at = 6;
        while (text[at] == '9') text[at--] = '0';
        text[at] = text[at] == ' ' ? '1' : static_cast<char>(text[at] + 1);
    }
}

// The work is done by functions of this file alone, which the compiler
// inlines into put_full_lines: an exported function of a library built
// position-independent may be replaced at link time, so it is not inlined.
char* put_full_lines(char* out, const std::byte* elements, std::size_t lines, const LineFrame& frame) {
    switch (frame.size) {
    case ElementSize::byte:
        return put_lines<ElementSize::byte>(out, elements, lines, frame);
    case ElementSize::word:
        return put_lines<ElementSize::word>(out, elements, lines, frame);
    case ElementSize::doubleword:
        break;
    }
    return put_lines<ElementSize::doubleword>(out, elements, lines, frame);
}

}  // namespace datainc
