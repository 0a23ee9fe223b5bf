// The data writer. It streams: the source is read in blocks and the text
// is gathered in a block, so memory stays the same whatever the size of
// the source. Full lines whose bytes are all at hand take a fast path;
// the end of the source is taken element by element.
#include "datainc/data_writer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/decimal.hpp"
#include "common/text_buffer.hpp"
#include "datainc/element_fields.hpp"

namespace datainc {
namespace {

using common::ElementSize;

constexpr int elements_per_line = 8;
constexpr std::size_t block_size = source_block_size;
constexpr std::size_t output_block_size = 4 * block_size;  // writes of 1 MiB measured fastest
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

// What one run works in, allocated once: the source's bytes, the text
// gathered for the destination and the fields of words (1.75 MiB in all,
// too much for a stack).
struct Blocks {
    std::array<std::byte, block_size> input;
    std::array<char, output_block_size> output;
    WordFields words;
};

class Writer {
public:
    Writer(const common::IncludeFormat& format, common::ByteSource& source, common::TextSink& destination)
        : format_(format),
          width_(digits_of_largest(format_.size)),
          element_bytes_(static_cast<std::size_t>(common::bytes_of(format_.size))),
          frame_{format_.size, format_.line_head, format_.line_end},
          source_(source),
          destination_(destination),
          blocks_(std::make_unique_for_overwrite<Blocks>()) {
        if (format_.size == ElementSize::word) {
            blocks_->words.make();
            frame_.words = &blocks_->words;
        }
    }

    void run() {
        while (!at_end() && !stopped_) {
            if (available() > line_bytes()) {
                put_full_lines();
            } else {
                put_line_at_end();
            }
        }
        pass_on_text();
    }

private:
    std::size_t available() const { return in_used_ - in_next_; }
    std::size_t line_bytes() const { return elements_per_line * element_bytes_; }

    bool at_end() { return available() == 0 && source_.at_end(); }

    // The next bytes of the source into the input block. The text gathered
    // so far goes out first, so that a failing read leaves it written.
    bool refill() {
        pass_on_text();
        if (stopped_ || source_.at_end()) return false;
        in_next_ = 0;
        in_used_ = source_.read(blocks_->input);
        // Nothing read though the source is not at its end: a failing read.
        if (in_used_ == 0) stopped_ = true;
        return in_used_ > 0;
    }

    void pass_on_text() {
        if (out_used_ == 0) return;
        // A refused write means a failure is pending: everything after it
        // would be skipped, so the rest of the source is not read.
        if (!destination_.write_text({blocks_->output.data(), out_used_})) stopped_ = true;
        out_used_ = 0;
    }

    char* line_space() {
        if (blocks_->output.size() - out_used_ < longest_line) pass_on_text();
        return blocks_->output.data() + out_used_;
    }

    // Little-endian, the bytes beyond `count` taken as 0; doublewords signed.
    std::int64_t element_value(const std::byte* bytes, std::size_t count) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value |= std::to_integer<std::uint32_t>(bytes[i]) << (8 * i);
        if (format_.size == ElementSize::doubleword) return static_cast<std::int32_t>(value);
        return value;
    }

    // Lines of eight elements with more bytes behind them (each line takes
    // its suffix), as many as the input block holds and the output block
    // has room for.
    void put_full_lines() {
        if (blocks_->output.size() - out_used_ < longest_full_line) pass_on_text();
        std::size_t lines = std::min((available() - 1) / line_bytes(),
                                     (blocks_->output.size() - out_used_) / longest_full_line);
        char* start = blocks_->output.data() + out_used_;
        char* end = datainc::put_full_lines(start, blocks_->input.data() + in_next_, lines, frame_);
        in_next_ += lines * line_bytes();
        out_used_ += static_cast<std::size_t>(end - start);
    }

    // One line near the end of the source, element by element, each
    // element made of what the source still holds.
    void put_line_at_end() {
        std::array<char, longest_line> line;
        char* out = common::put_text(line.data(), format_.line_prefix);
        int count = 0;
        for (; count < elements_per_line && !at_end(); ++count) {
            std::array<std::byte, 4> element{};
            std::size_t got = 0;
            while (got < element_bytes_) {
                if (available() == 0 && !refill()) break;
                std::size_t part = std::min(available(), element_bytes_ - got);
                std::memcpy(element.data() + got, blocks_->input.data() + in_next_, part);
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
    std::size_t element_bytes_;
    LineFrame frame_;
    common::ByteSource& source_;
    common::TextSink& destination_;
    std::unique_ptr<Blocks> blocks_;
    bool stopped_ = false;
    std::size_t in_next_ = 0;
    std::size_t in_used_ = 0;
    std::size_t out_used_ = 0;
};

}  // namespace

void write_data(const common::IncludeFormat& format, common::ByteSource& source, common::TextSink& destination) {
    Writer writer(format, source, destination);
    writer.run();
}

}  // namespace datainc
