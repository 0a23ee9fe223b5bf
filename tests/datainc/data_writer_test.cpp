// The data writer over an in-memory source and sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "datainc/data_writer.hpp"
#include "tests/datainc/expected_include.hpp"
#include "tests/support/tool_test.hpp"

namespace {

class MemorySource final : public common::ByteSource {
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

std::string convert(common::IncludeCode code, const std::string& bytes, std::size_t most_per_read = SIZE_MAX) {
    MemorySource source(bytes, most_per_read);
    MemorySink sink;
    datainc::write_data(code, source, sink);
    return sink.text();
}

// The layout written out plainly, as the check of the writer's fast paths.
std::string reference(common::IncludeCode code, const std::string& bytes) {
    int element_bytes = (code & 0x0F) == 3 ? 4 : (code & 0x0F);
    return datainc_test::expected_include(bytes, element_bytes, code >> 4 == 1);
}

TEST(DataWriter, Layouts) {
    const std::string ten("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10);
    struct Row {
        const char* name;
        common::IncludeCode code;
        std::string bytes;
        std::string text;
    };
    const Row rows[] = {
        {"ten bytes, Pascal style", 17, ten,
         "    0,   1,   2,   3,   4,   5,   6,   7,\r\n    8,   9\r\n"},
        {"ten bytes, assembly style", 1, ten,
         "\tdb\t  0,   1,   2,   3,   4,   5,   6,   7\r\n\tdb\t  8,   9\r\n"},
        {"one word, field of 5", 2, "\x34\x12", "\tdw\t 4660\r\n"},
        {"empty source, empty file", 1, "", ""},
        {"eight elements: one line without suffix", 18, std::string(16, '\0'),
         "      0,     0,     0,     0,     0,     0,     0,     0\r\n"},
        {"nine elements: the first line takes the suffix", 17, std::string(9, '\xFF'),
         "  255, 255, 255, 255, 255, 255, 255, 255,\r\n  255\r\n"},
        {"five bytes as words: the last byte alone", 2, "\x01\x02\x03\x04\x05", "\tdw\t  513,  1027,     5\r\n"},
        {"four FFh as a doubleword is -1", 3, "\xFF\xFF\xFF\xFF", "\tdd\t        -1\r\n"},
        {"top bit only: 11 characters, no blank", 19, std::string("\x00\x00\x00\x80", 4), "  -2147483648\r\n"},
        {"-999999999 fills the field of 10", 3, "\x01\x36\x65\xC4", "\tdd\t-999999999\r\n"},
        {"-1000000000 takes 11", 3, std::string("\x00\x36\x65\xC4", 4), "\tdd\t-1000000000\r\n"},
        {"three bytes as a doubleword", 3, "\x01\x02\x03", "\tdd\t    197121\r\n"},
        {"words never print negative", 18, "\xFF\xFF", "  65535\r\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(convert(row.code, row.bytes), row.text) << row.name;
}

TEST(DataWriter, AgreesWithThePlainLayoutAcrossBlockBoundaries) {
    const common::IncludeCode codes[] = {1, 2, 3, 17, 18, 19};
    const std::size_t sizes[] = {1, 7, 31, 32, 33, 65535, 65536, 65537, 65536 + 31, 3 * 65536 + 5};
    for (std::size_t size : sizes) {
        std::string bytes = tool_test::random_bytes(size, static_cast<unsigned>(size));
        for (common::IncludeCode code : codes) {
            EXPECT_EQ(convert(code, bytes), reference(code, bytes)) << "code " << code << ", " << size << " bytes";
            // A source that delivers little at a time gives the same text.
            EXPECT_EQ(convert(code, bytes, 7), reference(code, bytes)) << "code " << code << ", short reads";
        }
    }
}

TEST(DataWriter, StopsWhenTheDestinationRefusesText) {
    std::string bytes = tool_test::random_bytes(1 << 20, 1);
    MemorySource source(bytes);
    MemorySink sink(1);
    datainc::write_data(1, source, sink);
    // What was accepted is a whole prefix of the text; the rest of the
    // source is not read for nothing.
    EXPECT_FALSE(sink.text().empty());
    EXPECT_EQ(reference(1, bytes).compare(0, sink.text().size(), sink.text()), 0);
    EXPECT_LT(source.reads, 4);
}

}  // namespace
