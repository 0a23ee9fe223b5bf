// The data writer. It streams: the source is read in blocks and the text
// is gathered in a block, so memory stays the same whatever the size of
// the source. Full lines whose bytes are all at hand take a fast path;
// the end of the source is taken element by element.
#include "datainc/data_writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/decimal.hpp"
#include "common/text_buffer.hpp"

namespace datainc {
namespace {

using common::ElementSize;

constexpr int elements_per_line = 8;
constexpr std::size_t block_size = source_block_size;
constexpr std::size_t longest_line = 128;  // prefix, 8 fields of up to 11, separators, suffix, CR LF, slack

// The field width of each element size is the digit count of its largest
// value: 255, 65535, and 2147483647 for the signed doublewords.
int digits_of_largest(ElementSize size) {
    switch (size) {
    case ElementSize::byte:
        return 3;
    case ElementSize::word:
        return 5;
    case ElementSize::doubleword:
        break;
    }
    return 10;
}

// The fields of width 3 of all byte values, each behind its ", ", in
// slots of 8 so that each is put with one store (the 3 bytes of slack
// are overwritten by what follows).
constexpr auto byte_fields = [] {
    std::array<std::array<char, 8>, 256> fields{};
    for (int v = 0; v < 256; ++v) {
        auto& f = fields[static_cast<std::size_t>(v)];
        f = {',', ' ', v >= 100 ? static_cast<char>('0' + v / 100) : ' ',
             v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ', static_cast<char>('0' + v % 10)};
    }
    return fields;
}();

// Four digits, zero-padded, of every number below 10000.
constexpr auto four_digits = [] {
    std::array<std::array<char, 4>, 10000> digits{};
    for (int v = 0; v < 10000; ++v)
        digits[static_cast<std::size_t>(v)] = {static_cast<char>('0' + v / 1000), static_cast<char>('0' + v / 100 % 10),
                                               static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
    return digits;
}();

int decimal_digits(std::uint32_t magnitude) {
    int digits = 10;
    for (std::uint32_t power = 1000000000; digits > 1 && magnitude < power; power /= 10) --digits;
    return digits;
}

// The fields of words and doublewords, on any host: the digits are written
// zero-padded at a fixed width, then the leading zeros are turned into
// blanks (and the sign). Little-endian hosts take the faster fields below.
[[maybe_unused]] char* put_word_field(char* out, std::uint32_t value) {
    out[0] = static_cast<char>('0' + value / 10000);
    std::memcpy(out + 1, four_digits[value % 10000].data(), 4);
    if (value < 10000) std::memset(out, ' ', static_cast<std::size_t>(5 - decimal_digits(value)));
    return out + 5;
}

[[maybe_unused]] char* put_doubleword_field(char* out, std::int32_t value) {
    bool negative = value < 0;
    std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    std::array<char, 10> digits;
    std::uint32_t low = magnitude % 100000000;
    std::memcpy(digits.data(), four_digits[magnitude / 100000000].data() + 2, 2);
    std::memcpy(digits.data() + 2, four_digits[low / 10000].data(), 4);
    std::memcpy(digits.data() + 6, four_digits[low % 10000].data(), 4);
    int count = decimal_digits(magnitude);
    if (negative && count == 10) {  // -1000000000 and below: 11 characters
        *out = '-';
        std::memcpy(out + 1, digits.data(), 10);
        return out + 11;
    }
    std::memcpy(out, digits.data(), 10);
    if (count < 10) {
        std::memset(out, ' ', static_cast<std::size_t>(10 - count));
        if (negative) out[9 - count] = '-';
    }
    return out + 10;
}

// The fields of words and doublewords on a little-endian host: the hot
// path of large sources. The characters of a field are gathered in a
// 64-bit integer, the first character in the lowest byte, and stored at
// once together with the ", " in front of it. The digits come four at a
// time from four_digits, zero-padded; a "cut" subtracted from them then
// turns the leading zeros into blanks and puts the sign. The cut is looked
// up by the shape of the field, so the sign takes no branch, and the
// number of digits only one, on numbers below 10^8. (Digits made by
// multiplications in parallel byte lanes, without the table, measured
// slower, about 6 ns a number against 3.4: three more multiplications per
// number, in a chain, and the processor has a single multiplier.)
namespace little_endian {

// Up to eight characters as one integer, the first in the lowest byte.
constexpr std::uint64_t text_bytes(std::string_view text) {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    return bytes;
}

constexpr std::uint64_t every_byte(char c) { return 0x0101010101010101u * static_cast<unsigned char>(c); }
constexpr std::uint64_t separator = text_bytes(", ");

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

// The four digits of `value` (below 10000), zero-padded, as text.
std::uint64_t four_digit_text(std::uint32_t value) {
    std::uint32_t text;
    std::memcpy(&text, four_digits[value].data(), sizeof text);
    return text;
}

// The number of leading '0' of a text of digits, at most `longest` (the
// last digit always shows). Its bytes that are not '0' have a bit set in
// text ^ "00000000"; the bit at 8 * longest stops the count there.
// countr_zero counts from the first character, the lowest byte, on.
std::size_t leading_zeros(std::uint64_t digits, int longest) {
    std::uint64_t not_zero = (digits ^ every_byte('0')) | std::uint64_t{1} << (8 * longest);
    return static_cast<std::size_t>(std::countr_zero(not_zero) / 8);
}

// The cuts of a word field (width 5) by its leading zeros.
constexpr std::array<std::uint64_t, 5> word_cuts = {
    cut("00000"), cut(" 0000"), cut("  000"), cut("   00"), cut("    0"),
};

// ", " and a word field at `at`; gives the end of the field. The eight
// bytes stored are ", ", the five characters and one byte beyond, which
// what follows the field overwrites.
[[maybe_unused]] char* put_separated_word(char* at, std::uint32_t value) {
    std::uint32_t ten_thousands = value / 10000;  // 0..6
    std::uint64_t digits = ('0' + ten_thousands) | four_digit_text(value - 10000 * ten_thousands) << 8;
    std::uint64_t field = digits - word_cuts[leading_zeros(digits, 4)];
    std::uint64_t bytes = field << 16 | separator;
    std::memcpy(at, &bytes, sizeof bytes);
    return at + 7;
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

// ", " and a doubleword field at `at`; gives the end of the field. The
// front goes first (eight bytes), the lower digits over its spare bytes.
[[maybe_unused]] char* put_separated_doubleword(char* at, std::int32_t value) {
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
    // would wait for the digits, which measured slower.
    std::size_t row = high != 0 ? high : DoublewordShapes::by_zeros + leading_zeros(lower, 7);
    std::size_t shape = 2 * row + negative;
    std::uint64_t front = doubleword_shapes.front[shape];
    lower -= doubleword_shapes.lower_cut[shape];
    std::size_t size = doubleword_shapes.size[shape];
    std::memcpy(at, &front, sizeof front);
    std::memcpy(at + size - sizeof lower, &lower, sizeof lower);
    return at + size;
}

}  // namespace little_endian

class Writer {
public:
    Writer(const common::IncludeFormat& format, common::ByteSource& source, common::TextSink& destination)
        : format_(format),
          width_(digits_of_largest(format_.size)),
          line_head_(common::short_text(format_.line_prefix)),
          line_end_(common::short_text(format_.line_suffix, "\r\n")),
          source_(source),
          destination_(destination) {}

    void run() {
        while (!at_end() && !stopped_) {
            if (available() > line_bytes()) {
                put_full_line();
            } else {
                put_line_at_end();
            }
        }
        pass_on_text();
    }

private:
    std::size_t available() const { return in_used_ - in_next_; }
    std::size_t line_bytes() const { return static_cast<std::size_t>(elements_per_line * format_.bytes_per_element); }

    bool at_end() { return available() == 0 && source_.at_end(); }

    // The next bytes of the source into the input block. The text gathered
    // so far goes out first, so that a failing read leaves it written.
    bool refill() {
        pass_on_text();
        if (stopped_ || source_.at_end()) return false;
        in_next_ = 0;
        in_used_ = source_.read(input_);
        // Nothing read though the source is not at its end: a failing read.
        if (in_used_ == 0) stopped_ = true;
        return in_used_ > 0;
    }

    void pass_on_text() {
        if (out_used_ == 0) return;
        // A refused write means a failure is pending: everything after it
        // would be skipped, so the rest of the source is not read.
        if (!destination_.write_text({output_.data(), out_used_})) stopped_ = true;
        out_used_ = 0;
    }

    char* line_space() {
        if (output_.size() - out_used_ < longest_line) pass_on_text();
        return output_.data() + out_used_;
    }

    // Little-endian, the bytes beyond `count` taken as 0; doublewords signed.
    std::int64_t element_value(const std::byte* bytes, std::size_t count) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value |= std::to_integer<std::uint32_t>(bytes[i]) << (8 * i);
        if (format_.size == ElementSize::doubleword) return static_cast<std::int32_t>(value);
        return value;
    }

    static std::uint32_t byte_at(const std::byte* bytes, int i) { return std::to_integer<std::uint32_t>(bytes[i]); }
    static std::int32_t doubleword_at(const std::byte* bytes) {
        return static_cast<std::int32_t>(byte_at(bytes, 0) | byte_at(bytes, 1) << 8 | byte_at(bytes, 2) << 16 |
                                         byte_at(bytes, 3) << 24);
    }

    // Eight elements with more bytes behind them: the line takes its suffix.
    void put_full_line() {
        char* start = line_space();
        const std::byte* in = input_.data() + in_next_;
        char* out = common::put_short_text(start, line_head_);
        out = format_.size == ElementSize::byte ? put_byte_fields(out, in) : put_wide_fields(out, in);
        out = common::put_short_text(out, line_end_);
        in_next_ += line_bytes();
        out_used_ += static_cast<std::size_t>(out - start);
    }

    char* put_byte_fields(char* out, const std::byte* in) {
        std::memcpy(out, byte_fields[std::to_integer<std::size_t>(in[0])].data() + 2, 4);
        out += 3;
        for (int i = 1; i < elements_per_line; ++i, out += 5)
            std::memcpy(out, byte_fields[std::to_integer<std::size_t>(in[i])].data(), 8);
        return out;
    }

    char* put_wide_fields(char* out, const std::byte* in) {
        if constexpr (std::endian::native == std::endian::little) {
            // Every field is put with the ", " in front of it; the first
            // one lands on the end of the prefix (of two or four
            // characters), which is put back.
            char* at = out - 2;
            if (format_.size == ElementSize::word) {
                for (int i = 0; i < elements_per_line; ++i, in += 2)
                    at = little_endian::put_separated_word(at, byte_at(in, 0) | byte_at(in, 1) << 8);
            } else {
                for (int i = 0; i < elements_per_line; ++i, in += 4)
                    at = little_endian::put_separated_doubleword(at, doubleword_at(in));
            }
            std::memcpy(out - 2, format_.line_prefix.data() + format_.line_prefix.size() - 2, 2);
            return at;
        } else {
            if (format_.size == ElementSize::word) {
                for (int i = 0; i < elements_per_line; ++i, in += 2) {
                    if (i > 0) out = common::put_text(out, ", ");
                    out = put_word_field(out, byte_at(in, 0) | byte_at(in, 1) << 8);
                }
            } else {
                for (int i = 0; i < elements_per_line; ++i, in += 4) {
                    if (i > 0) out = common::put_text(out, ", ");
                    out = put_doubleword_field(out, doubleword_at(in));
                }
            }
            return out;
        }
    }

    // One line near the end of the source, element by element, each
    // element made of what the source still holds.
    void put_line_at_end() {
        std::array<char, longest_line> line;
        char* out = common::put_text(line.data(), format_.line_prefix);
        auto size = static_cast<std::size_t>(format_.bytes_per_element);
        int count = 0;
        for (; count < elements_per_line && !at_end(); ++count) {
            std::array<std::byte, 4> element{};
            std::size_t got = 0;
            while (got < size) {
                if (available() == 0 && !refill()) break;
                std::size_t part = available() < size - got ? available() : size - got;
                std::memcpy(element.data() + got, input_.data() + in_next_, part);
                in_next_ += part;
                got += part;
            }
            if (got == 0) break;
            if (count > 0) out = common::put_text(out, ", ");
            out = common::put_decimal_field(out, element_value(element.data(), got), width_);
        }
        if (count == 0) return;
        if (!at_end()) out = common::put_text(out, format_.line_suffix);
        out = common::put_text(out, "\r\n");
        auto length = static_cast<std::size_t>(out - line.data());
        std::memcpy(line_space(), line.data(), length);
        out_used_ += length;
    }

    common::IncludeFormat format_;
    int width_;
    common::ShortText line_head_;
    common::ShortText line_end_;
    common::ByteSource& source_;
    common::TextSink& destination_;
    bool stopped_ = false;
    std::array<std::byte, block_size> input_;
    std::size_t in_next_ = 0;
    std::size_t in_used_ = 0;
    std::array<char, 4 * block_size> output_;
    std::size_t out_used_ = 0;
};

}  // namespace

void write_data(const common::IncludeFormat& format, common::ByteSource& source, common::TextSink& destination) {
    Writer writer(format, source, destination);
    writer.run();
}

}  // namespace datainc
