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
constexpr std::size_t longest_line = 128;  // prefix, 8 fields of up to 11, separators, suffix, CR LF

// The fields of width 3 of all byte values, each behind its ", ".
constexpr auto byte_fields = [] {
    std::array<std::array<char, 5>, 256> fields{};
    for (int v = 0; v < 256; ++v) {
        auto& f = fields[static_cast<std::size_t>(v)];
        f = {',', ' ', v >= 100 ? static_cast<char>('0' + v / 100) : ' ',
             v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ', static_cast<char>('0' + v % 10)};
    }
    return fields;
}();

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

    std::int64_t element_value(const std::byte* bytes, std::size_t count) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value |= std::to_integer<std::uint32_t>(bytes[i]) << (8 * i);
        if (format_.size == ElementSize::doubleword) return static_cast<std::int32_t>(value);
        return value;
    }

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
            std::memcpy(out, byte_fields[std::to_integer<std::size_t>(in[0])].data() + 2, 3);
            out += 3;
            for (int i = 1; i < elements_per_line; ++i, out += 5)
                std::memcpy(out, byte_fields[std::to_integer<std::size_t>(in[i])].data(), 5);
        } else {
            auto size = static_cast<std::size_t>(format_.bytes_per_element);
            for (int i = 0; i < elements_per_line; ++i) {
                if (i > 0) out = put_text(out, ", ");
                out = common::put_decimal_field(out, element_value(in + i * size, size), width_);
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
    std::array<char, block_size> output_;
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
