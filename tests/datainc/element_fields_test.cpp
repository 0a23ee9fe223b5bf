// The fields of full lines against std::snprintf: every byte and word
// value, the doubleword boundaries, what a line stores beyond its end,
// and whole lines in both include styles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/include_command.hpp"
#include "datainc/element_fields.hpp"

namespace {

using common::ElementSize;

// ", " and the field as printf writes it: the width of the element size,
// doublewords signed.
std::string expected_field(ElementSize size, std::uint32_t bits) {
    char text[32];
    switch (size) {
    case ElementSize::byte:
        std::snprintf(text, sizeof text, ", %3u", static_cast<unsigned>(bits));
        break;
    case ElementSize::word:
        std::snprintf(text, sizeof text, ", %5u", static_cast<unsigned>(bits));
        break;
    case ElementSize::doubleword:
        std::snprintf(text, sizeof text, ", %10ld", static_cast<long>(static_cast<std::int32_t>(bits)));
        break;
    }
    return text;
}

// The assembly format of an element size.
const common::IncludeFormat& assembly_format(ElementSize size) {
    for (const common::IncludeFormat& format : common::include_formats)
        if (format.size == size && format.style == common::IncludeStyle::assembly) return format;
    throw std::logic_error("no assembly format of an element size");
}

// A scratch area marked with 'x', so that a store beyond what a line may
// touch shows.
struct Scratch {
    static constexpr std::size_t size = datainc::longest_full_line + 16;
    char bytes[size];
    Scratch() { std::fill(bytes, bytes + size, 'x'); }
    // The bytes from `end` on that were written beyond the slack allowed.
    std::string written_beyond(const char* end) const {
        std::string beyond;
        for (const char* p = end + datainc::field_slack; p < bytes + size; ++p)
            if (*p != 'x') beyond += *p;
        return beyond;
    }
};

class Fields {
public:
    Fields() : words_(std::make_unique<datainc::WordFields>()) { words_->make(); }

    // The fields of a full line of eight elements `bits`, each behind its
    // ", " (the first one's put back in place of the line prefix), and
    // what was stored beyond the line's slack.
    std::pair<std::string, std::string> put(ElementSize size, std::uint32_t bits) const {
        const common::IncludeFormat& format = assembly_format(size);
        std::vector<std::byte> elements;
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < common::bytes_of(size); ++k) elements.push_back(static_cast<std::byte>(bits >> (8 * k)));
        Scratch scratch;
        datainc::LineFrame frame{size, format.line_head, format.line_end, words_.get()};
        char* end = datainc::put_full_lines(scratch.bytes, elements.data(), 1, frame);
        std::string line(scratch.bytes, end);
        EXPECT_EQ(line.substr(0, format.line_prefix.size()), format.line_prefix);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
        std::string fields = ", " + line.substr(format.line_prefix.size(), line.size() - format.line_prefix.size() - 2);
        return {fields, scratch.written_beyond(end)};
    }

    const datainc::WordFields& words() const { return *words_; }

private:
    std::unique_ptr<datainc::WordFields> words_;  // 512 KiB: not on the stack
};

struct Row {
    ElementSize size;
    std::uint32_t bits;
    const char* text;  // written out by hand, checked against snprintf too
};

// A field eight times over, as a line of eight equal elements has it.
std::string eight_times(const std::string& field) {
    std::string fields;
    for (int i = 0; i < 8; ++i) fields += field;
    return fields;
}

TEST(ElementFields, BoundariesOfEachWidth) {
    const Row rows[] = {
        {ElementSize::byte, 0, ",   0"},
        {ElementSize::byte, 9, ",   9"},
        {ElementSize::byte, 10, ",  10"},
        {ElementSize::byte, 99, ",  99"},
        {ElementSize::byte, 100, ", 100"},
        {ElementSize::byte, 255, ", 255"},
        {ElementSize::word, 0, ",     0"},
        {ElementSize::word, 9, ",     9"},
        {ElementSize::word, 10, ",    10"},
        {ElementSize::word, 99, ",    99"},
        {ElementSize::word, 100, ",   100"},
        {ElementSize::word, 255, ",   255"},
        {ElementSize::word, 9999, ",  9999"},
        {ElementSize::word, 10000, ", 10000"},
        {ElementSize::word, 65535, ", 65535"},
        {ElementSize::doubleword, 0, ",          0"},
        {ElementSize::doubleword, 9, ",          9"},
        {ElementSize::doubleword, 10, ",         10"},
        {ElementSize::doubleword, 99, ",         99"},
        {ElementSize::doubleword, 100, ",        100"},
        {ElementSize::doubleword, 255, ",        255"},
        {ElementSize::doubleword, 65535, ",      65535"},
        {ElementSize::doubleword, 99999999, ",   99999999"},
        {ElementSize::doubleword, 100000000, ",  100000000"},
        {ElementSize::doubleword, 999999999, ",  999999999"},
        {ElementSize::doubleword, 1000000000, ", 1000000000"},
        {ElementSize::doubleword, 2147483647, ", 2147483647"},
        {ElementSize::doubleword, 4294967295, ",         -1"},
        {ElementSize::doubleword, 0xFFFFFFF7, ",         -9"},
        {ElementSize::doubleword, 0xFFFFFFF6, ",        -10"},
        {ElementSize::doubleword, 0xFA0A1F01, ",  -99999999"},
        {ElementSize::doubleword, 0xFA0A1F00, ", -100000000"},
        {ElementSize::doubleword, 0xC4653601, ", -999999999"},
        {ElementSize::doubleword, 0xC4653600, ", -1000000000"},
        {ElementSize::doubleword, 0x80000000, ", -2147483648"},
    };
    Fields fields;
    for (const Row& row : rows) {
        EXPECT_EQ(expected_field(row.size, row.bits), row.text) << row.bits;
        auto [text, beyond] = fields.put(row.size, row.bits);
        EXPECT_EQ(text, eight_times(row.text)) << row.bits;
        EXPECT_EQ(beyond, "") << row.bits;
    }
}

TEST(ElementFields, EveryByteAndWord) {
    Fields fields;
    for (std::uint32_t value = 0; value < 256; ++value)
        EXPECT_EQ(fields.put(ElementSize::byte, value),
                  std::pair(eight_times(expected_field(ElementSize::byte, value)), std::string()))
            << value;
    for (std::uint32_t value = 0; value < 65536; ++value)
        EXPECT_EQ(fields.put(ElementSize::word, value),
                  std::pair(eight_times(expected_field(ElementSize::word, value)), std::string()))
            << value;
}

// Each power of ten and its neighbours (a digit more or less, hence the
// blanks and where the sign goes), each multiple of 10^8 and its
// neighbours (the fields split numbers there), both signs; then random
// numbers of every length.
TEST(ElementFields, DoublewordsAtEveryBoundaryAndAtRandom) {
    std::vector<std::int64_t> values;
    for (std::int64_t power = 1; power <= 1000000000; power *= 10)
        values.insert(values.end(), {power - 1, power, power + 1, 2 * power - 1, 9 * power, 10 * power - 1});
    for (std::int64_t high = 1; high <= 21; ++high)
        values.insert(values.end(), {high * 100000000 - 1, high * 100000000, high * 100000000 + 1});
    std::mt19937 random(20261226);
    for (int i = 0; i < 100000; ++i) values.push_back(static_cast<std::int32_t>(random()) >> (random() % 32));
    Fields fields;
    for (std::int64_t magnitude : values) {
        for (std::int64_t value : {magnitude, -magnitude}) {
            if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
                continue;
            auto bits = static_cast<std::uint32_t>(value);
            EXPECT_EQ(fields.put(ElementSize::doubleword, bits),
                      std::pair(eight_times(expected_field(ElementSize::doubleword, bits)), std::string()))
                << value;
        }
    }
}

// Whole lines: the head, eight fields without the first ", ", the end;
// several in a row, the elements little-endian.
TEST(ElementFields, FullLinesInBothStyles) {
    struct LineRow {
        ElementSize size;
        std::string head;
        std::string suffix;
        const char* command;  // whose frame the line has
    };
    const LineRow rows[] = {
        {ElementSize::byte, "\tdb\t", "", "-ab"}, {ElementSize::word, "\tdw\t", "", "-aw"},
        {ElementSize::doubleword, "\tdd\t", "", "-ad"}, {ElementSize::byte, "  ", ",", "-pb"},
        {ElementSize::word, "  ", ",", "-pw"},      {ElementSize::doubleword, "  ", ",", "-pd"},
    };
    constexpr std::size_t lines = 5;
    std::mt19937 random(7);
    Fields fields;
    for (const LineRow& row : rows) {
        auto element_bytes = static_cast<std::size_t>(common::bytes_of(row.size));
        std::vector<std::byte> elements(lines * 8 * element_bytes);
        for (std::byte& b : elements) b = static_cast<std::byte>(random() >> (random() % 32));
        std::string expected;
        for (std::size_t line = 0; line < lines; ++line) {
            std::string fields_text;
            for (std::size_t i = 0; i < 8; ++i) {
                std::uint32_t bits = 0;
                for (std::size_t k = 0; k < element_bytes; ++k)
                    bits |= std::to_integer<std::uint32_t>(elements[(line * 8 + i) * element_bytes + k]) << (8 * k);
                fields_text += expected_field(row.size, bits);
            }
            expected += row.head + fields_text.substr(2) + row.suffix + "\r\n";
        }
        const common::IncludeFormat format = common::match_include_command(row.command).value();
        datainc::LineFrame frame{row.size, format.line_head, format.line_end, &fields.words()};
        std::vector<char> out(lines * datainc::longest_full_line, 'x');
        char* end = datainc::put_full_lines(out.data(), elements.data(), lines, frame);
        EXPECT_EQ(std::string(out.data(), end), expected) << row.head;
        std::string beyond_slack(end + datainc::field_slack, out.data() + out.size());
        EXPECT_EQ(beyond_slack, std::string(beyond_slack.size(), 'x')) << row.head;
    }
}

}  // namespace
