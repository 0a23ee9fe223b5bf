// The data writer. It streams: the source is read in blocks and the text
// is gathered in a block, so memory stays the same whatever the size of
// the source. Full lines whose bytes are all at hand take a fast path;
// the end of the source is taken element by element.
#include "datainc/data_writer.hpp"

#include <array>
#include <cstring>

#include "common/decimal.hpp"

namespace datainc {
namespace {

using common::ElementSize;

constexpr int elements_per_line = 8;
constexpr std::size_t block_size = 64 * 1024;
constexpr std::size_t longest_line = 128;  // prefix, 8 fields of up to 11, separators, suffix, CR LF, slack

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

// The fields of words and doublewords are the hot path of large sources:
// the digits are written zero-padded at a fixed width, then the leading
// zeros are turned into blanks (and the sign).
char* put_word_field(char* out, std::uint32_t value) {
    out[0] = static_cast<char>('0' + value / 10000);
    std::memcpy(out + 1, four_digits[value % 10000].data(), 4);
    if (value < 10000) std::memset(out, ' ', static_cast<std::size_t>(5 - decimal_digits(value)));
    return out + 5;
}

char* put_doubleword_field(char* out, std::int32_t value) {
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

class Writer {
public:
    Writer(common::IncludeCode code, common::ByteSource& source, common::TextSink& destination)
        : format_(common::decode_include_command(code)),
          width_(field_width(format_.size)),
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

    char* put_text(char* out, std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }

    // Eight elements with more bytes behind them: the line takes its suffix.
    void put_full_line() {
        char* start = line_space();
        char* out = put_text(start, format_.line_prefix);
        const std::byte* in = input_.data() + in_next_;
        if (format_.size == ElementSize::byte) {
            std::memcpy(out, byte_fields[std::to_integer<std::size_t>(in[0])].data() + 2, 4);
            out += 3;
            for (int i = 1; i < elements_per_line; ++i, out += 5)
                std::memcpy(out, byte_fields[std::to_integer<std::size_t>(in[i])].data(), 8);
        } else if (format_.size == ElementSize::word) {
            for (int i = 0; i < elements_per_line; ++i, in += 2) {
                if (i > 0) out = put_text(out, ", ");
                out = put_word_field(out, byte_at(in, 0) | byte_at(in, 1) << 8);
            }
        } else {
            for (int i = 0; i < elements_per_line; ++i, in += 4) {
                if (i > 0) out = put_text(out, ", ");
                auto value = byte_at(in, 0) | byte_at(in, 1) << 8 | byte_at(in, 2) << 16 | byte_at(in, 3) << 24;
                out = put_doubleword_field(out, static_cast<std::int32_t>(value));
            }
        }
        out = put_text(out, format_.line_suffix);
        out = put_text(out, "\r\n");
        in_next_ += line_bytes();
        out_used_ += static_cast<std::size_t>(out - start);
    }

    // One line near the end of the source, element by element, each
    // element made of what the source still holds.
    void put_line_at_end() {
        std::array<char, longest_line> line;
        char* out = put_text(line.data(), format_.line_prefix);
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
            if (count > 0) out = put_text(out, ", ");
            out = common::put_decimal_field(out, element_value(element.data(), got), width_);
        }
        if (count == 0) return;
        if (!at_end()) out = put_text(out, format_.line_suffix);
        out = put_text(out, "\r\n");
        auto length = static_cast<std::size_t>(out - line.data());
        std::memcpy(line_space(), line.data(), length);
        out_used_ += length;
    }

    common::IncludeFormat format_;
    int width_;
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

int field_width(ElementSize size) {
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

void write_data(common::IncludeCode code, common::ByteSource& source, common::TextSink& destination) {
    Writer writer(code, source, destination);
    writer.run();
}

}  // namespace datainc
