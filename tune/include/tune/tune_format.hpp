// The XAT tune file ("Xevol Adlib Tune"), the output of TUNECONV: a header
// block with the song's settings, its order list and one record per
// instrument, then every pattern unpacked into 64 rows of fixed-size cells.
// Everything a reader of the format needs is here.
//
// Layout (every 16-bit field unsigned, low byte first; offsets from the
// start of the file):
//
//   offset                      length                         content
//   0                           64                             fixed header
//   64                          256                            order list area
//   320                         20 x instrument count          instrument records
//   320 + 20 x instruments      4, 8, 12 or 16                 zero bytes
//   16 x pattern-area offset    patterns x 64 x 5 x channels   pattern area
//
// The header block is everything before the pattern area: the smallest
// multiple of 16 bytes strictly greater than 320 + 20 x instrument count,
// so a full 16 zero bytes follow the records when that sum is itself a
// multiple of 16 (4 instruments: records end at 400, patterns begin at 416).
//
// Fixed header:
//   0   3   signature "XAT"
//   3   1   format byte 0x10
//   4   28  song name, the 28 bytes of the S3M name field as they are
//   32  4   zero
//   36  2   channel count: cells in every row, 0 to 9 (1 + the highest
//           channel that carries a field in any pattern; 0 when none does)
//   38  2   order count: entries in the order list area, 0 to 256
//   40  2   instrument count: instrument records
//   42  2   pattern count: patterns in the pattern area, 1 to 254
//   44  4   zero
//   48  1   global volume
//   49  1   initial speed
//   50  1   initial tempo
//   51  11  zero
//   62  2   pattern-area offset, in units of 16 bytes
//
// Order list area: the first order-count bytes are the order entries, each
// a pattern number below the pattern count or the marker entry 254; the
// rest of the area is zero. 255 never occurs among the entries. The
// pattern count is 1 + the highest entry that is not a marker (1 when the
// list is empty or holds markers only).
//
// Instrument record k (k from 0) describes the instrument that a cell
// names with the instrument byte k + 1:
//   0   4   C2 speed, 32 bits, low byte first
//   4   12  the twelve AdLib register bytes, in the S3M's order
//   16  1   default volume
//   17  2   zero
//   19  1   instrument type (1 sample, 2 AdLib melody, ... as the S3M says)
//
// Pattern area: patterns 0, 1, ... in ascending number, back to back; a
// pattern is 64 rows, a row channel-count cells, channel 0 first, a cell
// five bytes: note, instrument (1-based), volume, command, command info.
// A byte the song gives no value for is 0xFF; note and instrument are given
// or absent together, and so are command and info.
//
// Length of a tune file: 16 x pattern-area offset + patterns x 320 x channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tune::format {

inline constexpr std::string_view signature = "XAT";
inline constexpr std::uint8_t format_byte_value = 0x10;

// The fixed header: offsets of its fields.
inline constexpr std::size_t fixed_header_size = 64;
inline constexpr std::size_t signature_at = 0;
inline constexpr std::size_t format_byte_at = 3;
inline constexpr std::size_t song_name_at = 4;
inline constexpr std::size_t song_name_size = 28;
inline constexpr std::size_t channel_count_at = 36;
inline constexpr std::size_t order_count_at = 38;
inline constexpr std::size_t instrument_count_at = 40;
inline constexpr std::size_t pattern_count_at = 42;
inline constexpr std::size_t global_volume_at = 48;
inline constexpr std::size_t initial_speed_at = 49;
inline constexpr std::size_t initial_tempo_at = 50;
inline constexpr std::size_t pattern_area_offset_at = 62;

// The order list area.
inline constexpr std::size_t order_list_at = 64;
inline constexpr std::size_t order_list_size = 256;
inline constexpr std::uint8_t marker_entry = 254;

// The instrument records.
inline constexpr std::size_t instruments_at = 320;
inline constexpr std::size_t instrument_record_size = 20;
inline constexpr std::size_t c2_speed_at = 0;  // within a record
inline constexpr std::size_t c2_speed_size = 4;
inline constexpr std::size_t adlib_registers_at = 4;
inline constexpr std::size_t adlib_registers_size = 12;
inline constexpr std::size_t default_volume_at = 16;
inline constexpr std::size_t instrument_type_at = 19;

// The pattern area.
inline constexpr std::size_t paragraph = 16;  // the unit of the pattern-area offset
inline constexpr int rows_per_pattern = 64;
inline constexpr int most_channels = 9;  // channels 0 to 8
inline constexpr std::size_t cell_size = 5;
inline constexpr std::size_t note_at = 0;  // within a cell
inline constexpr std::size_t instrument_at = 1;
inline constexpr std::size_t volume_at = 2;
inline constexpr std::size_t command_at = 3;
inline constexpr std::size_t command_info_at = 4;
inline constexpr std::uint8_t no_value = 0xFF;

// Where the pattern area begins, in paragraphs: floor((320 + 20 n) / 16) + 1,
// that is 21 + floor(5 n / 4). At most 65535 for n up to 52411.
constexpr std::size_t pattern_area_offset(std::size_t instrument_count) {
    return (instruments_at + instrument_record_size * instrument_count) / paragraph + 1;
}

constexpr std::size_t row_size(std::size_t channel_count) { return cell_size * channel_count; }

static_assert(pattern_area_offset(0) == 21 && pattern_area_offset(1) == 22 && pattern_area_offset(4) == 26);

}  // namespace tune::format
