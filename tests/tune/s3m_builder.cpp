// The S3M song builder of the tune tests.
#include "tests/tune/s3m_builder.hpp"

#include <algorithm>
#include <stdexcept>

namespace tune_test {
namespace {

// Turns a plain Song description into the bytes of an S3M module. build_s3m first makes one
// zero-filled block for header, orders and pointer tables, then appends the instruments and
// patterns and goes back to fill in each pointer as soon as its offset is known. The put_ helpers
// overwrite bytes that are already there, so the block has to be sized before they are called.
// adlib_instrument, song_of_size and sample_song only make descriptions, which become a module in
// build_s3m.
constexpr std::size_t header_size = 0x60;
constexpr std::size_t instrument_size = 0x50;
constexpr std::size_t paragraph = 16;
constexpr int rows_per_pattern = 64;

void put_byte(std::string& bytes, std::size_t at, std::uint8_t value) { bytes[at] = static_cast<char>(value); }

void put_word(std::string& bytes, std::size_t at, std::uint16_t value) {
    put_byte(bytes, at, static_cast<std::uint8_t>(value & 0xFF));
    put_byte(bytes, at + 1, static_cast<std::uint8_t>(value >> 8));
}

void put_doubleword(std::string& bytes, std::size_t at, std::uint32_t value) {
    put_word(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    put_word(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// Overwrites in place and adds no closing zero; the zero fill around the text supplies it. Text
// that ran past the end would lengthen the string and shift what is appended later.
void put_text(std::string& bytes, std::size_t at, const std::string& text) { bytes.replace(at, text.size(), text); }

// Rounds up to a multiple of 16: 102 bytes become 112, while 112 stay 112.
void pad_to_paragraph(std::string& bytes) {
    bytes.resize((bytes.size() + paragraph - 1) / paragraph * paragraph, '\0');
}

// Pointers count 16-byte units in one word, so an offset that is unaligned or above FFFF0h cannot
// be stored; the exception stops the build instead of dropping bits.
std::uint16_t paragraph_of(std::size_t offset) {
    if (offset % paragraph != 0 || offset / paragraph > 0xFFFF) throw std::logic_error("not a paragraph pointer");
    return static_cast<std::uint16_t>(offset / paragraph);
}

// The Scream Tracker channel settings: the first nine channels are the
// AdLib melody voices; any other channel that an entry uses is a sample
// channel; the rest are unused.
std::array<std::uint8_t, 32> channel_settings(const Song& song) {
    std::array<std::uint8_t, 32> settings;
    settings.fill(255);
    for (std::uint8_t c = 0; c < 9; ++c) settings[c] = static_cast<std::uint8_t>(16 + c);
    // Channel 9 gets setting 0, channel 12 gets 3, and 25 starts again at 0. Only listed rows are
    // looked at: a channel above 8 that appears just in packed text keeps 255. Channels index the
    // array, so they must be below 32.
    for (const Pattern& pattern : song.patterns)
        for (const Row& row : pattern.rows)
            for (const Entry& entry : row.entries)
                if (entry.channel >= 9) settings[entry.channel] = static_cast<std::uint8_t>((entry.channel - 9) % 16);
    return settings;
}

std::string instrument_bytes(const Instrument& instrument) {
    std::string bytes(instrument_size, '\0');
    put_byte(bytes, 0x00, instrument.type);
    for (std::size_t i = 0; i < instrument.registers.size(); ++i) put_byte(bytes, 0x10 + i, instrument.registers[i]);
    put_byte(bytes, 0x1C, instrument.volume);
    put_doubleword(bytes, 0x20, instrument.c2_speed);
    // At most 27 characters from 30h leave 4Bh zero, so the name ends before the signature at 4Ch.
    put_text(bytes, 0x30, instrument.name.substr(0, 27));
    if (instrument.type == 1) put_text(bytes, 0x4C, "SCRS");
    if (instrument.type >= 2) put_text(bytes, 0x4C, "SCRI");
    return bytes;
}

std::string packed_rows(const Pattern& pattern) {
    if (pattern.packed) return *pattern.packed;
    std::string bytes;
    // Looking up each number in turn lets the rows be listed in any order; rows with the same
    // number are joined, and numbers outside 0 to 63 are dropped.
    for (int number = 0; number < rows_per_pattern; ++number) {
        for (const Row& row : pattern.rows)
            if (row.number == number)
                for (const Entry& entry : row.entries) bytes += packed_entry(entry);
        // A zero byte ends the row, so a pattern with no rows is 64 zeros. An entry on channel 0
        // must give a field, or its flag byte would read as this end mark.
        bytes += '\0';
    }
    return bytes;
}

}  // namespace

std::string packed_entry(const Entry& entry) {
    std::uint8_t flag = entry.channel & 0x1F;
    // The flag bits tell a reader which fields follow, and the fields stand in a fixed order: note
    // and instrument, volume, command and info. Volume 11h on channel 1 gives 41h 11h.
    if (entry.note) flag |= 0x20;
    if (entry.volume) flag |= 0x40;
    if (entry.command) flag |= 0x80;
    std::string bytes(1, static_cast<char>(flag));
    if (entry.note) {
        bytes += static_cast<char>(entry.note->note);
        bytes += static_cast<char>(entry.note->instrument);
    }
    if (entry.volume) bytes += static_cast<char>(*entry.volume);
    if (entry.command) {
        bytes += static_cast<char>(entry.command->command);
        bytes += static_cast<char>(entry.command->info);
    }
    return bytes;
}

BuiltSong build_s3m(const Song& song) {
    BuiltSong built;
    std::string& bytes = built.bytes;
    const std::size_t order_number = song.order_number.value_or(song.orders.size());
    // Counted from the orders really stored, even when order_number puts another count in the
    // header.
    const std::size_t tables_at = header_size + song.orders.size();
    bytes.assign(tables_at + 2 * (song.instruments.size() + song.patterns.size()), '\0');

    put_text(bytes, 0x00, song.name.substr(0, 27));
    put_byte(bytes, 0x1C, 0x1A);
    put_byte(bytes, 0x1D, 16);  // a Scream Tracker 3 module
    put_word(bytes, 0x20, static_cast<std::uint16_t>(order_number));
    put_word(bytes, 0x22, static_cast<std::uint16_t>(song.instruments.size()));
    put_word(bytes, 0x24, static_cast<std::uint16_t>(song.patterns.size()));
    put_word(bytes, 0x28, 0x1320);  // made by version 3.20
    put_word(bytes, 0x2A, 2);       // unsigned samples
    put_text(bytes, 0x2C, "SCRM");
    put_byte(bytes, 0x30, song.global_volume);
    put_byte(bytes, 0x31, song.initial_speed);
    put_byte(bytes, 0x32, song.initial_tempo);
    put_byte(bytes, 0x33, 0x30);  // master volume, mono
    put_byte(bytes, 0x34, 16);    // ultra click removal
    const auto settings = channel_settings(song);
    for (std::size_t c = 0; c < settings.size(); ++c) put_byte(bytes, 0x40 + c, settings[c]);
    for (std::size_t i = 0; i < song.orders.size(); ++i) put_byte(bytes, header_size + i, song.orders[i]);

    // Instruments are 50h bytes, five paragraphs, so one padding here aligns them all; patterns
    // vary in length and are padded one by one.
    pad_to_paragraph(bytes);
    for (std::size_t k = 0; k < song.instruments.size(); ++k) {
        built.instrument_at.push_back(bytes.size());
        put_word(bytes, tables_at + 2 * k, paragraph_of(bytes.size()));
        bytes += instrument_bytes(song.instruments[k]);
    }
    for (std::size_t l = 0; l < song.patterns.size(); ++l) {
        // Padding before a pattern and not after it lets the file end with the last packed byte,
        // which song_of_size needs to reach its exact size.
        pad_to_paragraph(bytes);
        built.pattern_at.push_back(bytes.size());
        put_word(bytes, tables_at + 2 * (song.instruments.size() + l), paragraph_of(bytes.size()));
        const std::string rows = packed_rows(song.patterns[l]);
        std::string length(2, '\0');
        // The length word counts its own two bytes too.
        put_word(length, 0, static_cast<std::uint16_t>(rows.size() + 2));
        bytes += length + rows;
    }
    return built;
}

Instrument adlib_instrument(std::uint8_t base, std::uint8_t volume, std::uint32_t c2_speed) {
    Instrument instrument;
    for (std::size_t i = 0; i < instrument.registers.size(); ++i)
        instrument.registers[i] = static_cast<std::uint8_t>(base + i + 1);
    instrument.volume = volume;
    instrument.c2_speed = c2_speed;
    return instrument;
}

Song song_of_size(std::size_t size) {
    // The packed rows begin at C2h: C0h for the pattern, 2 for its length.
    const std::size_t filler = size - 0xC2 - 4;
    return Song{"Edge",
                64,
                6,
                125,
                {0, 255},
                {adlib_instrument(0, 63, 8363)},
                {Pattern{{}, std::string(filler, '\x1F') + "\x41\x11\x42\x22"}},
                std::nullopt};
}

Song sample_song() {
    // Three AdLib voices: an organ, a bass and a short percussive one.
    Instrument organ{2, {0x01, 0x01, 0x4F, 0x00, 0xF1, 0xF2, 0x53, 0x74, 0x00, 0x00, 0x08, 0x00}, 60, 8363, "organ"};
    Instrument bass{2, {0x21, 0x21, 0x1A, 0x00, 0xA1, 0xA2, 0x0F, 0x1F, 0x00, 0x00, 0x06, 0x00}, 63, 8363, "bass"};
    Instrument tick{2, {0x0C, 0x01, 0x00, 0x00, 0xF8, 0xF8, 0xFF, 0xFF, 0x00, 0x00, 0x0E, 0x00}, 40, 8363, "tick"};

    // Notes: octave in the high nibble, semitone (0 C .. 11 B) in the low one.
    const std::uint8_t melody[2][16] = {
        {0x40, 0x44, 0x47, 0x44, 0x45, 0x49, 0x50, 0x49, 0x47, 0x44, 0x40, 0x44, 0x42, 0x45, 0x4B, 0x47},
        {0x50, 0x4B, 0x49, 0x47, 0x45, 0x44, 0x42, 0x40, 0x42, 0x44, 0x45, 0x47, 0x49, 0x47, 0x44, 0x40},
    };
    const std::uint8_t bass_line[2][8] = {{0x20, 0x20, 0x25, 0x25, 0x27, 0x27, 0x20, 0x27},
                                          {0x25, 0x25, 0x20, 0x20, 0x22, 0x27, 0x20, 0x20}};
    Song song{"Floppy Drive Blues", 64, 6, 125, {0, 1, 0, 255}, {organ, bass, tick}, {}, std::nullopt};
    for (int p = 0; p < 2; ++p) {
        Pattern pattern;
        for (int r = 0; r < 64; ++r) {
            Row row{r, {}};
            if (r % 4 == 0) row.entries.push_back({0, NoteField{melody[p][r / 4], 1}, std::nullopt, std::nullopt});
            if (r % 8 == 0) row.entries.push_back({1, NoteField{bass_line[p][r / 8], 2}, 50, std::nullopt});
            // Two rows after each melody note, the tick grows louder from 21 in row 2 to 51 in row
            // 62.
            if (r % 4 == 2)
                row.entries.push_back({2, NoteField{0x60, 3}, static_cast<std::uint8_t>(20 + r / 2), std::nullopt});
            if (r == 30) row.entries.push_back({0, NoteField{254, 0}, std::nullopt, std::nullopt});  // note off
            if (r == 0 && p == 0) row.entries.push_back({3, std::nullopt, std::nullopt, CommandField{1, 6}});   // A06
            if (r == 63 && p == 1) row.entries.push_back({3, std::nullopt, std::nullopt, CommandField{3, 0}});  // C00
            if (!row.entries.empty()) pattern.rows.push_back(row);
        }
        song.patterns.push_back(pattern);
    }
    return song;
}

}  // namespace tune_test
