// The data writer over an in-memory source and sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "datainc/data_writer.hpp"
#include "tests/datainc/expected_include.hpp"
#include "tests/support/tool_test.hpp"

namespace {

class MemorySource : public common::ByteSource {
public:
    // `most_per_read` limits every read, as a source that delivers less
    // than asked for would.
    explicit MemorySource(std::string bytes, std::size_t most_per_read = SIZE_MAX)
        : bytes_(std::move(bytes)), most_per_read_(most_per_read) {}
    bool at_end() override { return position_ >= bytes_.size(); }
    std::size_t read(std::span<std::byte> buffer) override {
        std::size_t n = std::min({buffer.size(), bytes_.size() - position_, most_per_read_});
        std::memcpy(buffer.data(), bytes_.data() + position_, n);
        position_ += n;
        ++reads;
        return n;
    }
    int reads = 0;

private:
    std::string bytes_;
    std::size_t most_per_read_;
    std::size_t position_ = 0;
};

class MemorySink final : public common::TextSink {
public:
    // Accepts `accepted` writes, then refuses every one, as a file with a
    // pending failure does.
    explicit MemorySink(int accepted = INT32_MAX) : accepted_(accepted) {}
    bool write_text(std::string_view text) override {
        if (accepted_-- <= 0) return false;
        text_.append(text);
        return true;
    }
    const std::string& text() const { return text_; }

private:
    int accepted_;
    std::string text_;
};

// The format of one of the six include commands.
common::IncludeFormat format_of(std::string_view command) { return common::match_include_command(command).value(); }

std::string convert(std::string_view command, const std::string& bytes, std::size_t most_per_read = SIZE_MAX) {
    MemorySource source(bytes, most_per_read);
    MemorySink sink;
    datainc::write_data(format_of(command), source, sink);
    return sink.text();
}

// The layout written out plainly, as the check of the writer's fast paths:
// -?b bytes, -?w words, -?d doublewords; -p? Turbo Pascal style.
std::string reference(std::string_view command, const std::string& bytes) {
    int element_bytes = command[2] == 'b' ? 1 : command[2] == 'w' ? 2 : 4;
    return datainc_test::expected_include(bytes, element_bytes, command[1] == 'p');
}

// Elements as the bytes of a source: little-endian, sizeof(Element) each.
template <typename Element>
std::string source_of(const std::vector<Element>& elements) {
    std::string bytes;
    for (Element element : elements) {
        auto value = static_cast<std::uint32_t>(element);
        for (std::size_t i = 0; i < sizeof(Element); ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return bytes;
}

// The first line where the writer's text differs from the expected one,
// so that a failure shows one line rather than megabytes; empty if none.
std::string first_difference(const std::string& text, const std::string& expected_text) {
    std::istringstream got(text);
    std::istringstream expected(expected_text);
    for (int line = 1;; ++line) {
        std::string got_line, expected_line;
        bool got_more = static_cast<bool>(std::getline(got, got_line));
        bool expected_more = static_cast<bool>(std::getline(expected, expected_line));
        if (!got_more && !expected_more) return "";
        if (got_more != expected_more || got_line != expected_line)
            return "line " + std::to_string(line) + ": \"" + got_line + "\" instead of \"" + expected_line + "\"";
    }
}

// The first difference of the writer's text for `command` from the plain layout.
std::string difference_from_reference(std::string_view command, const std::string& bytes) {
    return first_difference(convert(command, bytes), reference(command, bytes));
}

// The values eight times over, each time from the next place of a line
// on (with zeros before them), so that every value is in every place: the
// first field and the last one of a line are put differently.
template <typename Element>
std::vector<Element> in_every_column(const std::vector<Element>& values) {
    std::vector<Element> elements;
    for (std::size_t column = 0; column < 8; ++column) {
        elements.resize((elements.size() + 7) / 8 * 8 + column);
        elements.insert(elements.end(), values.begin(), values.end());
    }
    return elements;
}

TEST(DataWriter, Layouts) {
    const std::string ten("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10);
    struct Row {
        const char* name;
        std::string_view command;
        std::string bytes;
        std::string text;
    };
    const Row rows[] = {
        {"ten bytes, Pascal style", "-pb", ten,
         "    0,   1,   2,   3,   4,   5,   6,   7,\r\n    8,   9\r\n"},
        {"ten bytes, assembly style", "-ab", ten,
         "\tdb\t  0,   1,   2,   3,   4,   5,   6,   7\r\n\tdb\t  8,   9\r\n"},
        {"one word, field of 5", "-aw", "\x34\x12", "\tdw\t 4660\r\n"},
        {"empty source, empty file", "-ab", "", ""},
        {"eight elements: one line without suffix", "-pw", std::string(16, '\0'),
         "      0,     0,     0,     0,     0,     0,     0,     0\r\n"},
        {"nine elements: the first line takes the suffix", "-pb", std::string(9, '\xFF'),
         "  255, 255, 255, 255, 255, 255, 255, 255,\r\n  255\r\n"},
        {"five bytes as words: the last byte alone", "-aw", "\x01\x02\x03\x04\x05", "\tdw\t  513,  1027,     5\r\n"},
        {"four FFh as a doubleword is -1", "-ad", "\xFF\xFF\xFF\xFF", "\tdd\t        -1\r\n"},
        {"top bit only: 11 characters, no blank", "-pd", std::string("\x00\x00\x00\x80", 4), "  -2147483648\r\n"},
        {"-999999999 fills the field of 10", "-ad", "\x01\x36\x65\xC4", "\tdd\t-999999999\r\n"},
        {"-1000000000 takes 11", "-ad", std::string("\x00\x36\x65\xC4", 4), "\tdd\t-1000000000\r\n"},
        {"three bytes as a doubleword", "-ad", "\x01\x02\x03", "\tdd\t    197121\r\n"},
        {"words never print negative", "-pw", "\xFF\xFF", "  65535\r\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(convert(row.command, row.bytes), row.text) << row.name;
}

TEST(DataWriter, AgreesWithThePlainLayoutAcrossBlockBoundaries) {
    const std::string_view commands[] = {"-ab", "-aw", "-ad", "-pb", "-pw", "-pd"};
    constexpr std::size_t block = datainc::source_block_size;
    const std::size_t sizes[] = {1, 7, 31, 32, 33, block - 1, block, block + 1, block + 31, 3 * block + 5};
    for (std::size_t size : sizes) {
        std::string bytes = tool_test::random_bytes(size, static_cast<unsigned>(size));
        for (std::string_view command : commands) {
            EXPECT_EQ(difference_from_reference(command, bytes), "") << command << ", " << size << " bytes";
            // A source that delivers little at a time gives the same text.
            EXPECT_EQ(first_difference(convert(command, bytes, 7), reference(command, bytes)), "")
                << command << ", " << size << " bytes, short reads";
        }
    }
}

// Doubleword fields against std::to_string at every boundary of the
// layout: each power of ten and its neighbours (a digit more or less,
// hence the blanks and where the sign goes), each multiple of 10^8 and
// its neighbours (the writer splits numbers there), both signs, the two
// ends of the range, -999999999 (a full field of 10) and -1000000000 (11).
TEST(DataWriter, DoublewordFieldsAtEveryBoundary) {
    std::vector<std::int64_t> magnitudes = {0};
    for (std::int64_t power = 1; power <= 1000000000; power *= 10)
        magnitudes.insert(magnitudes.end(), {power - 1, power, power + 1, 2 * power - 1, 9 * power, 10 * power - 1});
    for (std::int64_t high = 1; high <= 21; ++high)
        magnitudes.insert(magnitudes.end(), {high * 100000000 - 1, high * 100000000, high * 100000000 + 1});
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> values = {lowest, lowest + 1, highest, -1000000000, -999999999};
    for (std::int64_t magnitude : magnitudes) {
        for (std::int64_t value : {magnitude, -magnitude}) {
            if (value >= lowest && value <= highest) values.push_back(static_cast<std::int32_t>(value));
        }
    }
    std::string bytes = source_of(in_every_column(values));
    EXPECT_EQ(difference_from_reference("-ad", bytes), "");
    EXPECT_EQ(difference_from_reference("-pd", bytes), "");
}

// Random doublewords: evenly over the whole range, and with an evenly
// drawn number of bits, so that short numbers are as common as long ones.
TEST(DataWriter, DoublewordFieldsOfRandomValues) {
    std::mt19937 random(20261222);
    std::vector<std::int32_t> values(3'000'000);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t bits = random();
        if (i % 2 == 1) bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(bits) >> (random() % 32));
        values[i] = static_cast<std::int32_t>(bits);
    }
    EXPECT_EQ(difference_from_reference("-ad", source_of(values)), "");
}

// All 65536 words, each in every place of a line.
TEST(DataWriter, EveryWordField) {
    std::vector<std::uint16_t> values(65536);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint16_t>(i);
    std::string bytes = source_of(in_every_column(values));
    EXPECT_EQ(difference_from_reference("-aw", bytes), "");
    EXPECT_EQ(difference_from_reference("-pw", bytes), "");
}

TEST(DataWriter, StopsWhenTheDestinationRefusesText) {
    std::string bytes = tool_test::random_bytes(1 << 20, 1);
    MemorySource source(bytes);
    MemorySink sink(1);
    datainc::write_data(format_of("-ab"), source, sink);
    // What was accepted is a whole prefix of the text; the rest of the
    // source is not read for nothing.
    EXPECT_FALSE(sink.text().empty());
    EXPECT_EQ(reference("-ab", bytes).compare(0, sink.text().size(), sink.text()), 0);
    EXPECT_LT(source.reads, 4);

    // Nor is a large one read to its end.
    std::string sixteen_mib = tool_test::random_bytes(16 << 20, 2);
    MemorySource large(sixteen_mib);
    MemorySink refusing(1);
    datainc::write_data(format_of("-ab"), large, refusing);
    EXPECT_EQ(reference("-ab", sixteen_mib).compare(0, refusing.text().size(), refusing.text()), 0);
    EXPECT_LT(large.reads, 16);
}

// A source whose read number `failing` fails part way, recording its
// failure as a file does; the failure and the text written go into one
// record of what happened.
class FailingSource final : public MemorySource {
public:
    FailingSource(std::string bytes, int failing, std::vector<std::string>& events)
        : MemorySource(std::move(bytes)), failing_(failing), events_(events) {}
    std::size_t read(std::span<std::byte> buffer) override {
        if (reads + 1 != failing_) return MemorySource::read(buffer);
        ++reads;
        events_.push_back("failure");
        return buffer.size() / 2;
    }

private:
    int failing_;
    std::vector<std::string>& events_;
};

// Skips text once a failure is recorded, as a file does.
class EventSink final : public common::TextSink {
public:
    explicit EventSink(std::vector<std::string>& events) : events_(events) {}
    bool write_text(std::string_view text) override {
        if (std::count(events_.begin(), events_.end(), "failure") > 0) return false;
        events_.push_back("text");
        text_.append(text);
        return true;
    }
    std::string text_;

private:
    std::vector<std::string>& events_;
};

// The text of everything read before the failing read is written, then
// the failure recorded, then nothing.
TEST(DataWriter, AFailingReadComesAfterTheTextBeforeIt) {
    constexpr std::size_t block = datainc::source_block_size;
    std::string bytes = tool_test::random_bytes(8 * block, 3);
    for (std::string_view command : {"-ab", "-pd"}) {
        std::vector<std::string> events;
        FailingSource source(bytes, 6, events);
        EventSink sink(events);
        datainc::write_data(format_of(command), source, sink);
        EXPECT_EQ(source.reads, 6) << command << ": no read after the failing one";
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.back(), "failure");
        EXPECT_EQ(std::count(events.begin(), events.end(), "failure"), 1);
        // The lines of the five blocks read, each with its suffix, since
        // more bytes were to come: as if one more had come, whose line is
        // not there.
        std::string before = reference(command, bytes.substr(0, 5 * block) + "x");
        before.erase(before.rfind("\r\n", before.size() - 3) + 2);
        EXPECT_EQ(first_difference(sink.text_, before), "") << command;
        EXPECT_EQ(sink.text_.size(), before.size()) << command;
    }
}

}  // namespace
