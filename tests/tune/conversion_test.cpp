// The conversion over an in-memory source and destination: the tune file
// it writes for songs made by the S3M builder, byte for byte against tune
// files written out by offsets, and how it treats songs whose bytes break
// the rules of a real song.
#include "tune/conversion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tune/expected_tune.hpp"
#include "tests/tune/s3m_builder.hpp"

namespace {

using namespace tune_test;

class MemorySource final : public common::ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    bool at_end() override { return at_ >= bytes_.size(); }
    std::size_t read(std::span<std::byte> buffer) override {
        reads.push_back(buffer.size());
        std::size_t n = std::min(buffer.size(), bytes_.size() - at_);
        std::memcpy(buffer.data(), bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    std::vector<std::size_t> reads;  // the size of each read asked for

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

class MemorySink final : public common::ByteSink {
public:
    void write(std::span<const std::byte> bytes) override {
        writes.push_back(bytes.size());
        text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::string text;
    std::vector<std::size_t> writes;  // the size of each write
};

struct Converted {
    std::string tune;
    tune::Conversion status;
    std::vector<std::size_t> reads;
    std::vector<std::size_t> writes;
};

Converted convert(const std::string& song) {
    MemorySource source(song);
    MemorySink destination;
    tune::Conversion status = tune::convert_song(source, destination);
    return {destination.text, status, source.reads, destination.writes};
}

std::string word(std::uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

// An instrument record: C2 speed (four bytes), twelve registers, volume,
// two zero bytes, type.
std::string record(const std::string& c2_speed, const std::string& registers, std::uint8_t volume,
                   std::uint8_t type) {
    return c2_speed + registers + static_cast<char>(volume) + std::string(2, '\0') + static_cast<char>(type);
}

// The registers of adlib_instrument(base, ...): base + 1 to base + 12.
std::string registers_from(std::uint8_t base) {
    std::string bytes;
    for (int i = 1; i <= 12; ++i) bytes += static_cast<char>(base + i);
    return bytes;
}

Pattern one_row(int number, std::vector<Entry> entries) { return Pattern{{Row{number, std::move(entries)}}, {}}; }

const Pattern empty_pattern{};

// The C2 speed 8363 (20ABh) as four bytes.
const std::string c2_speed_8363("\xAB\x20\x00\x00", 4);

Entry volume_entry(std::uint8_t channel, std::uint8_t volume) { return {channel, {}, volume, {}}; }

TEST(Conversion, WorkedSongByteForByte) {
    Song song{"Worked", 48, 3, 150, {2, 0, 1, 255}, {adlib_instrument(0x10, 50, 8363)}, {}, {}};
    song.patterns = {
        Pattern{{Row{0, {{0, NoteField{0x40, 1}, {}, {}}}}, Row{63, {{2, {}, {}, CommandField{1, 6}}}}}, {}},
        one_row(1, {volume_entry(1, 0x20)}),
        one_row(5, {{0, NoteField{0x52, 1}, 0x30, CommandField{0x13, 0x04}}}),
    };
    Converted got = convert(build_s3m(song).bytes);

    // Three channels (0 to 2): rows of 15 bytes, patterns of 960. One
    // instrument: pattern area at 16 x 22 = 352.
    TuneBytes expected({"Worked", 3, 3, 1, 3, 48, 3, 150, 22}, 352 + 3 * 960, 352);
    expected.at(64, {"\x02\x00\x01", 3})
        .at(320, record(c2_speed_8363, registers_from(0x10), 50, 2))
        .at(352, cell(0x40, 1, -1, -1, -1))                   // pattern 0, row 0, channel 0
        .at(352 + 63 * 15 + 10, cell(-1, -1, -1, 1, 6))       // pattern 0, row 63, channel 2
        .at(1312 + 15 + 5, cell(-1, -1, 0x20, -1, -1))        // pattern 1, row 1, channel 1
        .at(2272 + 5 * 15, cell(0x52, 1, 0x30, 0x13, 0x04));  // pattern 2, row 5, channel 0
    EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
    EXPECT_FALSE(got.status.stop.has_value());
    EXPECT_FALSE(got.status.channels_left_out);

    // One read of a whole source image; the header block in one write,
    // then one write per row.
    EXPECT_EQ(got.reads, std::vector<std::size_t>{65520});
    std::vector<std::size_t> writes{352};
    writes.insert(writes.end(), 3 * 64, 15);
    EXPECT_EQ(got.writes, writes);
}

TEST(Conversion, HeaderBlockEndsOnTheParagraphAfterTheRecords) {
    struct Case {
        int instruments;
        std::uint16_t offset;  // pattern-area offset
        std::size_t header_block;
    };
    // The records end at 320 + 20 n; then 16, 12, 8, 4 or 16 zero bytes.
    const Case rows[] = {{0, 21, 336}, {1, 22, 352}, {2, 23, 368}, {3, 24, 384}, {4, 26, 416}, {5, 27, 432}};
    for (const Case& row : rows) {
        SCOPED_TRACE(std::to_string(row.instruments) + " instruments");
        Song song{"Blank", 64, 6, 125, {0, 255}, {}, {empty_pattern}, {}};
        for (int k = 0; k < row.instruments; ++k)
            song.instruments.push_back(adlib_instrument(static_cast<std::uint8_t>(0x10 * k),
                                                        static_cast<std::uint8_t>(0x30 + k),
                                                        static_cast<std::uint32_t>(8000 + k)));
        Converted got = convert(build_s3m(song).bytes);
        // No pattern carries data: the file is the header block alone.
        TuneBytes expected({"Blank", 0, 1, static_cast<std::uint16_t>(row.instruments), 1, 64, 6, 125, row.offset},
                           row.header_block, row.header_block);
        for (int k = 0; k < row.instruments; ++k)  // C2 speed 8000 + k is 1F40h + k
            expected.at(320 + 20 * static_cast<std::size_t>(k),
                        record(std::string{static_cast<char>(0x40 + k), 0x1F, 0, 0},
                               registers_from(static_cast<std::uint8_t>(0x10 * k)),
                               static_cast<std::uint8_t>(0x30 + k), 2));
        EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
        EXPECT_EQ(got.writes, std::vector<std::size_t>{row.header_block}) << "channel count 0 writes no rows";
    }
}

TEST(Conversion, OrderListEndsAt255AfterOrdNumOrAfter256Entries) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> orders;  // as stored in the song, OrdNum entries
        int song_patterns;
        std::string entries;  // expected at offset 64
        std::uint16_t pattern_count;
    };
    std::vector<std::uint8_t> long_list;  // 300 entries 0, 1, 0, 1, ... and no 255
    for (int i = 0; i < 300; ++i) long_list.push_back(static_cast<std::uint8_t>(i % 2));
    std::string first_256;
    for (int i = 0; i < 256; ++i) first_256 += static_cast<char>(i % 2);
    const std::vector<Case> rows = {
        {"0, 2, 255: two entries, patterns 0 to 2", {0, 2, 255}, 3, {"\x00\x02", 2}, 3},
        {"255 first: no entries, one pattern", {255, 0}, 1, "", 1},
        {"OrdNum 0: no entries, one pattern", {}, 1, "", 1},
        {"OrdNum 8: 0, 1, 2 and five 255", {0, 1, 2, 255, 255, 255, 255, 255}, 3, {"\x00\x01\x02", 3}, 3},
        {"no 255 among the OrdNum entries: the list ends after them", {1, 0, 1}, 2, {"\x01\x00\x01", 3}, 2},
        {"300 entries without 255: the first 256", long_list, 2, first_256, 2},
        {"markers are copied but name no pattern", {254, 1, 254, 255}, 2, "\xFE\x01\xFE", 2},
        {"markers only: one pattern", {254, 254, 255, 255}, 1, "\xFE\xFE", 1},
        {"253 is the highest pattern number there can be", {253, 254, 255}, 254, "\xFD\xFE", 254},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        Song song{"Orders", 64, 6, 125, row.orders, {}, std::vector<Pattern>(row.song_patterns), {}};
        Converted got = convert(build_s3m(song).bytes);
        TuneBytes expected({"Orders", 0, static_cast<std::uint16_t>(row.entries.size()), 0, row.pattern_count}, 336,
                           336);
        expected.at(64, row.entries);
        EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
    }
}

// With OrdNum 8 and three entries, the pointer tables still follow the
// eight bytes: the instrument table at 68h, the pattern table at 6Ah.
TEST(Conversion, PointerTablesFollowAllOrdNumBytes) {
    Song song{"Eight", 64, 6, 125, {0, 1, 2, 255, 255, 255, 255, 255}, {adlib_instrument(0x20, 0x21, 0x12345678)},
              {empty_pattern, empty_pattern, one_row(0, {volume_entry(0, 9)})}, {}};
    Converted got = convert(build_s3m(song).bytes);
    TuneBytes expected({"Eight", 1, 3, 1, 3, 64, 6, 125, 22}, 352 + 3 * 320, 352);
    expected.at(64, {"\x00\x01\x02", 3})
        .at(320, record("\x78\x56\x34\x12", registers_from(0x20), 0x21, 2))
        .at(352 + 2 * 320, cell(-1, -1, 9, -1, -1));  // pattern 2, row 0, channel 0
    EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
}

TEST(Conversion, CellsOfOnePattern) {
    struct Case {
        std::string name;
        Pattern pattern;
        std::uint16_t channels;
        std::vector<std::pair<std::size_t, std::string>> cells;  // offset in the file, bytes
        bool left_out;
    };
    // No instruments: the pattern begins at 336; a row is 5 x channels.
    const std::vector<Case> rows = {
        {"a volume alone", one_row(0, {volume_entry(0, 0x2A)}), 1, {{336, cell(-1, -1, 0x2A, -1, -1)}}, false},
        {"flag bytes with channel bits only store nothing",
         Pattern{{Row{0, {{3, {}, {}, {}}}}, Row{1, {{5, {}, {}, {}}}}}, {}}, 0, {}, false},
        {"a later entry for the same channel replaces what it gives, keeps the rest",
         one_row(2, {{1, NoteField{0x31, 2}, 0x10, {}}, {1, {}, 0x20, CommandField{4, 5}}}), 2,
         {{336 + 2 * 10 + 5, cell(0x31, 2, 0x20, 4, 5)}}, false},
        {"channels 9 to 31 are consumed and left out; the row goes on",
         Pattern{{Row{0, {{12, NoteField{0x40, 1}, 0x11, CommandField{1, 2}}, volume_entry(2, 0x22)}},
                  Row{1, {volume_entry(31, 5), {0, NoteField{0x50, 3}, {}, {}}}}},
                 {}},
         3, {{336 + 10, cell(-1, -1, 0x22, -1, -1)}, {336 + 15, cell(0x50, 3, -1, -1, -1)}}, true},
        {"channel 9 with channel bits only leaves nothing out",
         one_row(0, {{9, {}, {}, {}}, volume_entry(1, 7)}), 2, {{336 + 5, cell(-1, -1, 7, -1, -1)}}, false},
        {"channel 8 is the last one kept", one_row(0, {{8, {}, {}, CommandField{0x14, 0x80}}}), 9,
         {{336 + 40, cell(-1, -1, -1, 0x14, 0x80)}}, false},
        {"channel 9 is left out", one_row(0, {{9, {}, {}, CommandField{0x14, 0x80}}}), 0, {}, true},
        {"row 63 is the last row", one_row(63, {{0, NoteField{0x51, 1}, {}, {}}}), 1,
         {{336 + 63 * 5, cell(0x51, 1, -1, -1, -1)}}, false},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        Song song{"Cells", 64, 6, 125, {0, 255}, {}, {row.pattern}, {}};
        Converted got = convert(build_s3m(song).bytes);
        TuneBytes expected({"Cells", row.channels, 1, 0, 1}, 336 + 320 * std::size_t{row.channels}, 336);
        expected.at(64, std::string(1, '\0'));
        for (const auto& [offset, bytes] : row.cells) expected.at(offset, bytes);
        EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
        EXPECT_EQ(got.status.channels_left_out, row.left_out);
    }
}

TEST(Conversion, ChannelCountIsTakenOverAllPatterns) {
    Song song{"Widths", 64, 6, 125, {0, 1, 255}, {},
              {one_row(0, {volume_entry(0, 1), volume_entry(1, 2), volume_entry(2, 3), volume_entry(3, 4)}),
               one_row(0, {volume_entry(5, 6)})},
              {}};
    Converted got = convert(build_s3m(song).bytes);
    // Six channels: rows of 30 bytes, patterns of 1920; channels 4 and 5 of
    // pattern 0 stay empty.
    TuneBytes expected({"Widths", 6, 2, 0, 2}, 336 + 2 * 1920, 336);
    expected.at(64, {"\x00\x01", 2})
        .at(336, cell(-1, -1, 1, -1, -1) + cell(-1, -1, 2, -1, -1) + cell(-1, -1, 3, -1, -1) +
                     cell(-1, -1, 4, -1, -1))
        .at(2256 + 25, cell(-1, -1, 6, -1, -1));
    EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
    std::vector<std::size_t> writes{336};
    writes.insert(writes.end(), 2 * 64, 30);
    EXPECT_EQ(got.writes, writes);
}

TEST(Conversion, EveryPatternBelowThePatternCountIsConverted) {
    // Order list 0, 2: pattern 1 is named nowhere but converted.
    Song song{"Gap", 64, 6, 125, {0, 2, 255}, {}, {empty_pattern, one_row(0, {volume_entry(0, 0x11)}), empty_pattern},
              {}};
    Converted got = convert(build_s3m(song).bytes);
    TuneBytes expected({"Gap", 1, 2, 0, 3}, 336 + 3 * 320, 336);
    expected.at(64, {"\x00\x02", 2}).at(336 + 320, cell(-1, -1, 0x11, -1, -1));
    EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
}

// More grids than 65520 bytes hold: all thirty are converted.
TEST(Conversion, SongWithMorePatternsThanOneSegmentHoldsIsConvertedWhole) {
    Song song{"Long", 64, 6, 125, {}, {adlib_instrument(0, 63, 8363)}, {}, {}};
    for (std::uint8_t l = 0; l < 30; ++l) {
        song.orders.push_back(l);
        song.patterns.push_back(one_row(l, {volume_entry(0, l)}));
    }
    song.orders.push_back(255);
    ASSERT_GT(352 + 30 * 2880, 65520);
    Converted got = convert(build_s3m(song).bytes);
    TuneBytes expected({"Long", 1, 30, 1, 30, 64, 6, 125, 22}, 352 + 30 * 320, 352);
    std::string entries;
    for (int l = 0; l < 30; ++l) entries += static_cast<char>(l);
    expected.at(64, entries).at(320, record(c2_speed_8363, registers_from(0), 63, 2));
    // Pattern l has its volume l in row l, channel 0.
    for (std::size_t l = 0; l < 30; ++l) expected.at(352 + 320 * l + 5 * l, cell(-1, -1, static_cast<int>(l), -1, -1));
    EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
}

// The largest tune there can be: 254 patterns of nine channels.
TEST(Conversion, TwoHundredFiftyFourPatternsOfNineChannels) {
    Song song{"Largest", 64, 6, 125, {}, {}, {}, {}};
    for (int l = 0; l < 254; ++l) {
        song.orders.push_back(static_cast<std::uint8_t>(l));
        song.patterns.push_back(one_row(0, {volume_entry(8, static_cast<std::uint8_t>(l))}));
    }
    song.orders.push_back(255);
    Converted got = convert(build_s3m(song).bytes);
    ASSERT_EQ(got.tune.size(), 336u + 254u * 2880u);  // 320 x 9 bytes a pattern
    EXPECT_EQ(got.tune.substr(36, 8), word(9) + word(254) + word(0) + word(254));
    EXPECT_EQ(got.tune.substr(336 + 40, 5), cell(-1, -1, 0, -1, -1));
    EXPECT_EQ(got.tune.substr(336 + 253 * 2880 + 40, 5), cell(-1, -1, 253, -1, -1));
}

TEST(Conversion, InstrumentRecordsCopyTheTypeWhateverItIs) {
    Song song{"Types", 64, 6, 125, {0, 255}, {}, {empty_pattern}, {}};
    for (std::uint8_t type : {1, 0, 0xC3}) {
        Instrument instrument = adlib_instrument(type, 0x40, 0x0A0B0C0D);
        instrument.type = type;
        song.instruments.push_back(instrument);
    }
    BuiltSong built = build_s3m(song);
    // Bytes the record does not take: 0Dh to 0Fh, 1Dh to 1Fh, 24h on.
    for (std::size_t at : built.instrument_at)
        for (std::size_t skipped : {0x0D, 0x0E, 0x0F, 0x1D, 0x1E, 0x1F, 0x24}) built.bytes[at + skipped] = '\xEE';
    Converted got = convert(built.bytes);
    TuneBytes expected({"Types", 0, 1, 3, 1, 64, 6, 125, 24}, 384, 384);
    expected.at(320, record("\x0D\x0C\x0B\x0A", registers_from(1), 0x40, 1))
        .at(340, record("\x0D\x0C\x0B\x0A", registers_from(0), 0x40, 0))
        .at(360, record("\x0D\x0C\x0B\x0A", registers_from(0xC3), 0x40, 0xC3));
    EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
}

TEST(Conversion, PatternWhosePointerIsZeroOrLeadsBeyondTheBytesReadIsEmpty) {
    struct Case {
        std::string name;
        std::string pointer;  // pattern 1's pointer, at 65h
    };
    const Case rows[] = {{"pointer 0", {"\x00\x00", 2}}, {"pointer FFFFh", "\xFF\xFF"}};
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        Song song{"Pointers", 64, 6, 125, {0, 1, 255}, {},
                  {one_row(0, {volume_entry(0, 1)}), one_row(0, {volume_entry(1, 2)})}, {}};
        BuiltSong built = build_s3m(song);
        // Orders at 60h..62h, pattern pointers at 63h and 65h.
        built.bytes.replace(0x65, 2, row.pointer);
        Converted got = convert(built.bytes);
        // Pattern 1 is all 0xFF and its channel 1 does not count.
        TuneBytes expected({"Pointers", 1, 2, 0, 2}, 336 + 2 * 320, 336);
        expected.at(64, {"\x00\x01", 2}).at(336, cell(-1, -1, 1, -1, -1));
        EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
    }
}

TEST(Conversion, PackedRowsThatRunPastTheBytesReadEndThePattern) {
    // Orders 60h..61h, pattern pointer at 62h, the pattern at 70h: its
    // packed rows from 72h. Row 0 is E0 40 01 10 01 02 00 (72h..78h), row 1
    // E1 41 02 20 03 04 00 (79h..7Fh): flag, note, instrument, volume,
    // command, info, end of row.
    Song song{"Cut", 64, 6, 125, {0, 255}, {},
              {Pattern{{Row{0, {{0, NoteField{0x40, 1}, 0x10, CommandField{1, 2}}}},
                        Row{1, {{1, NoteField{0x41, 2}, 0x20, CommandField{3, 4}}}},
                        Row{2, {volume_entry(0, 0x30)}}},
                       {}}},
              {}};
    const std::string song_bytes = build_s3m(song).bytes;
    ASSERT_EQ(song_bytes.substr(0x72, 14), std::string("\xE0\x40\x01\x10\x01\x02\x00\xE1\x41\x02\x20\x03\x04\x00", 14));
    const std::string row0 = cell(0x40, 1, 0x10, 1, 2);
    struct Case {
        std::string name;
        std::size_t length;  // of the song
        std::uint16_t channels;
        std::string row1_channel1;  // when channel 1 has a cell
    };
    const Case rows[] = {
        {"row 1 without its end", 0x7F, 2, cell(0x41, 2, 0x20, 3, 4)},
        {"the info byte missing: no command", 0x7E, 2, cell(0x41, 2, 0x20, -1, -1)},
        {"the volume byte missing: note and instrument only", 0x7C, 2, cell(0x41, 2, -1, -1, -1)},
        {"the instrument byte missing: nothing of row 1", 0x7B, 1, ""},
        {"only the flag byte of row 1", 0x7A, 1, ""},
        {"the song ends after row 0", 0x79, 1, ""},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        Converted got = convert(song_bytes.substr(0, row.length));
        TuneBytes expected({"Cut", row.channels, 1, 0, 1}, 336 + 320 * std::size_t{row.channels}, 336);
        expected.at(64, std::string(1, '\0')).at(336, row0);
        // Row 2 (volume 30h on channel 0) stays empty in every case.
        if (!row.row1_channel1.empty()) expected.at(336 + 10 + 5, row.row1_channel1);
        EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
    }
}

TEST(Conversion, BytesBeyondTheBytesReadCountAsZero) {
    Song song{"Cut short song", 48, 3, 150, {0, 255}, {}, {one_row(0, {volume_entry(0, 1)})}, {}};
    const std::string whole = build_s3m(song).bytes;
    {
        SCOPED_TRACE("an empty file");
        TuneBytes expected({"", 0, 0, 0, 1, 0, 0, 0, 21}, 336, 336);
        EXPECT_TRUE(same_bytes(convert("").tune, expected.bytes()));
    }
    {
        SCOPED_TRACE("ten bytes: the name cut, everything else 0");
        TuneBytes expected({"Cut short ", 0, 0, 0, 1, 0, 0, 0, 21}, 336, 336);
        EXPECT_TRUE(same_bytes(convert(whole.substr(0, 10)).tune, expected.bytes()));
    }
    {
        // OrdNum 2 was read; both order entries lie beyond and count as 0.
        SCOPED_TRACE("31h bytes: up to the global volume");
        TuneBytes expected({"Cut short song", 0, 2, 0, 1, 48, 0, 0, 21}, 336, 336);
        EXPECT_TRUE(same_bytes(convert(whole.substr(0, 0x31)).tune, expected.bytes()));
    }
    {
        // Order 0 at 60h was read, 255 at 61h was not.
        SCOPED_TRACE("61h bytes: the end marker not read");
        TuneBytes expected({"Cut short song", 0, 2, 0, 1, 48, 3, 150, 21}, 336, 336);
        EXPECT_TRUE(same_bytes(convert(whole.substr(0, 0x61)).tune, expected.bytes()));
    }
}

TEST(Conversion, InstrumentBytesBeyondTheBytesReadCountAsZero) {
    // The instrument at 70h: type 70h, registers 80h..8Bh, volume 8Ch, C2
    // speed 90h..93h.
    Song song{"Short", 64, 6, 125, {0, 255}, {adlib_instrument(0x30, 0x3F, 0x11223344)}, {empty_pattern}, {}};
    const std::string whole = build_s3m(song).bytes;
    struct Case {
        std::string name;
        std::size_t length;
        std::string record;
    };
    const Case rows[] = {
        {"the whole instrument", whole.size(), record("\x44\x33\x22\x11", registers_from(0x30), 0x3F, 2)},
        {"up to the volume", 0x8D, record(std::string(4, '\0'), registers_from(0x30), 0x3F, 2)},
        {"two registers", 0x82, record(std::string(4, '\0'), std::string("\x31\x32") + std::string(10, '\0'), 0, 2)},
        {"the type alone", 0x71, record(std::string(4, '\0'), std::string(12, '\0'), 0, 2)},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        TuneBytes expected({"Short", 0, 1, 1, 1, 64, 6, 125, 22}, 352, 352);
        expected.at(64, std::string(1, '\0')).at(320, row.record);
        EXPECT_TRUE(same_bytes(convert(whole.substr(0, row.length)).tune, expected.bytes()));
    }
}

TEST(Conversion, InstrumentCountIsCutToThePointerEntriesRead) {
    // Name of 27 characters, its zero at 1Bh; InsNum set to 1000. The 69h
    // bytes read hold the pointer entries at 62h, 64h and 66h whole (the
    // one at 68h only half): three records. Their pointers are 7 (the
    // instrument at 70h, not read), 12 (the pattern at C0h, not read) and
    // 0 (the song's own header).
    Song song{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0", 64, 6, 125, {0, 255}, {adlib_instrument(0, 1, 2)},
              {one_row(0, {volume_entry(0, 1)})}, {}};
    std::string bytes = build_s3m(song).bytes;
    ASSERT_EQ(bytes.substr(0x62, 6), std::string("\x07\x00\x0C\x00\x00\x00", 6));
    bytes.replace(0x22, 2, word(1000));
    bytes.resize(0x69);
    Converted got = convert(bytes);
    TuneBytes expected({"ABCDEFGHIJKLMNOPQRSTUVWXYZ0", 0, 1, 3, 1, 64, 6, 125, 24}, 384, 384);
    // The record from offset 0: type "A", registers from 10h ("QRSTUVWXYZ0"
    // and the zero), volume 1Ah, C2 speed OrdNum 2 and InsNum 1000.
    expected.at(64, std::string(1, '\0'))
        .at(360, record(word(2) + word(1000), std::string("QRSTUVWXYZ0\0", 12), 0x1A, 'A'));
    EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
}

// InsNum 65535 over a whole source image of 65520 bytes: 32712 pointer
// entries from 60h are read, and the pattern-area offset, 21 + 40890, still
// fits its word.
TEST(Conversion, LargestInstrumentCountFitsThePatternAreaOffset) {
    std::string bytes = build_s3m(Song{"", 64, 6, 125, {}, {}, {}, {}}).bytes;
    bytes.replace(0x22, 2, word(0xFFFF));
    bytes.resize(65520, '\0');
    Converted got = convert(bytes);
    ASSERT_EQ(got.tune.size(), 16u * 40911u);
    EXPECT_EQ(got.tune.substr(36, 8), word(0) + word(0) + word(32712) + word(1));
    EXPECT_EQ(got.tune.substr(62, 2), word(40911));
    // Every pointer is 0: each record is taken from the song's header.
    const std::string from_header = record(std::string("\x00\x00\xFF\xFF", 4), std::string(12, '\0'), 0x1A, 0);
    EXPECT_EQ(got.tune.substr(320, 20), from_header);
    EXPECT_EQ(got.tune.substr(320 + 20 * 32711, 20), from_header);
    EXPECT_EQ(got.tune.substr(654560), std::string(16, '\0')) << "a full paragraph of zero bytes after the records";
}

// One read of a source image: of a longer source only the first 65520
// bytes take part; the field whose last byte is byte 65520 is left out.
TEST(Conversion, OnlyTheFirst65520BytesAreRead) {
    for (std::size_t size : {65520, 65521}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        const std::string bytes = build_s3m(song_of_size(size)).bytes;
        ASSERT_EQ(bytes.size(), size);
        Converted got = convert(bytes);
        // Of 65521 bytes the last one, the volume 22h of channel 2, is not read.
        const std::uint16_t channels = size == 65520 ? 3 : 2;
        TuneBytes expected({"Edge", channels, 1, 1, 1, 64, 6, 125, 22}, 352 + 320 * std::size_t{channels}, 352);
        expected.at(64, std::string(1, '\0'))
            .at(320, record(c2_speed_8363, registers_from(0), 63, 2))
            .at(352 + 5, cell(-1, -1, 0x11, -1, -1));
        if (size == 65520) expected.at(352 + 10, cell(-1, -1, 0x22, -1, -1));
        EXPECT_TRUE(same_bytes(got.tune, expected.bytes()));
        EXPECT_FALSE(got.status.channels_left_out) << "flag bytes with channel bits only leave nothing out";
    }
}

// The S3M mark ("SCRM" at 2Ch) is only looked for, never used: each
// source converts the same with or without it, and the conversion says
// whether the bytes read carry it.
TEST(Conversion, TellsWhetherTheBytesReadCarryTheS3MMark) {
    const std::string song = build_s3m(Song{"Marked", 64, 6, 125, {0, 255}, {}, {empty_pattern}, {}}).bytes;
    ASSERT_EQ(song.substr(0x2C, 4), "SCRM") << "the builder writes a real song's mark";
    auto with_mark = [&](const std::string& mark) { return song.substr(0, 0x2C) + mark + song.substr(0x30); };
    struct Case {
        std::string name;
        std::string bytes;
        bool marked;
    };
    const std::vector<Case> cases = {
        {"a song made as a tracker makes it", song, true},
        {"its first 48 bytes: the mark's last byte read", song.substr(0, 48), true},
        {"its first 47 bytes: the mark cut short", song.substr(0, 47), false},
        {"no bytes at all", "", false},
        {"the mark in lower case", with_mark("scrm"), false},
        {"another mark", with_mark("SCRN"), false},
        {"the mark one byte early", song.substr(0, 0x2B) + "SCRM" + song.substr(0x2F), false},
        {"zeros where the mark stands", with_mark(std::string(4, '\0')), false},
    };
    const std::string marked_tune = convert(song).tune;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Converted got = convert(c.bytes);
        EXPECT_EQ(got.status.marked_as_s3m, c.marked);
        if (c.bytes.size() == song.size()) EXPECT_TRUE(same_bytes(got.tune, marked_tune)) << "the mark changes nothing";
    }
}

}  // namespace
