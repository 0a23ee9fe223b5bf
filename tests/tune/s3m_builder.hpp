// A small S3M song builder for the tune tests: a real Scream Tracker 3
// module (header, orders, pointer tables, instruments, packed patterns)
// from a plain description, laid out at known places.
//
// Layout of a built song: the 60h-byte header; the order list at 60h; the
// instrument pointers, then the pattern pointers right behind it; zero
// bytes up to a paragraph; the instruments, 50h bytes each; then the
// patterns, each starting on a paragraph (a length word, then the packed
// rows of all 64 rows).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tune_test {

struct NoteField {
    std::uint8_t note;        // octave in the high nibble, semitone in the low one
    std::uint8_t instrument;  // 1-based
};

struct CommandField {
    std::uint8_t command;  // 1 is A (set speed), 2 B, ...
    std::uint8_t info;
};

// One packed entry: the channel and the fields it gives. An entry without
// fields is a flag byte with channel bits only.
struct Entry {
    std::uint8_t channel = 0;  // 0 to 31
    std::optional<NoteField> note;
    std::optional<std::uint8_t> volume;
    std::optional<CommandField> command;
};

struct Row {
    int number;  // 0 to 63
    std::vector<Entry> entries;
};

struct Pattern {
    std::vector<Row> rows;  // rows not listed are empty
    // The packed bytes after the length word as they are, instead of rows.
    std::optional<std::string> packed;
};

struct Instrument {
    std::uint8_t type = 2;                     // 2: AdLib melody; 1: sample (SCRS), 0: empty
    std::array<std::uint8_t, 12> registers{};  // 10h..1Bh
    std::uint8_t volume = 63;
    std::uint32_t c2_speed = 8363;
    std::string name;
};

struct Song {
    std::string name;  // at most 27 characters, zero-padded to 28
    std::uint8_t global_volume = 64;
    std::uint8_t initial_speed = 6;
    std::uint8_t initial_tempo = 125;
    std::vector<std::uint8_t> orders;  // as stored: the 255 end marker included
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::optional<std::uint16_t> order_number;  // OrdNum when it is not orders.size()
};

struct BuiltSong {
    std::string bytes;
    std::vector<std::size_t> instrument_at;  // file offsets
    std::vector<std::size_t> pattern_at;
};

BuiltSong build_s3m(const Song& song);

// The packed bytes of entries, for a Pattern's packed text.
std::string packed_entry(const Entry& entry);

// An AdLib instrument with registers 1, 2, ..., 12 plus `base`.
Instrument adlib_instrument(std::uint8_t base, std::uint8_t volume, std::uint32_t c2_speed);

// A song of exactly `size` bytes (at least 200): orders 0, 255; one AdLib
// instrument adlib_instrument(0, 63, 8363) at 70h; one pattern at C0h
// whose packed rows are flag bytes 1Fh (channel 31, no fields) and, in the
// last four bytes of the file, 41h 11h 42h 22h: volume 11h for channel 1,
// volume 22h for channel 2.
Song song_of_size(std::size_t size);

// The song committed as samples/tune.s3m: three AdLib instruments, two
// patterns on four channels, orders 0, 1, 0.
Song sample_song();

}  // namespace tune_test
