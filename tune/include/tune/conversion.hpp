// The conversion of TUNECONV: an S3M song read whole into a source image,
// the tune file (tune/tune_format.hpp) built in an output image, every
// packed pattern unpacked into a grid of cells, then written front to back.
//
// What is read of the S3M file (words low byte first; OrdNum and InsNum are
// the words at 20h and 22h):
//   00h       28 bytes        song name
//   20h, 22h  words           OrdNum, InsNum
//   30h..32h  bytes           global volume, initial speed, initial tempo
//   60h       OrdNum bytes    order list
//   then      InsNum words    instrument paragraph pointers
//   then      a word each     pattern paragraph pointers
// An instrument gives its type (00h), its twelve AdLib registers and
// default volume (10h..1Ch) and its C2 speed (20h..23h); a pattern a length
// word (skipped) and 64 packed rows. Nothing is validated: any bytes are
// converted by these rules as if they were a song.
//
// The conversion is safe on any file: it reads and writes only inside its
// images, always ends, and always gives a tune file whose header agrees
// with its body. Where the song's own bytes would break that:
// 1. The order list ends at the first 255, or after OrdNum entries, or
//    after 256 entries, whichever comes first.
// 2. Marker entries (254) are copied into the order list unchanged, but do
//    not take part in the highest pattern number.
// 3. Entries for channels 9 to 31 are read (their data bytes consumed, so
//    the row goes on correctly) but stored nowhere, and do not raise the
//    highest channel. Whether any of them carried a field is reported, so
//    that the program can warn once at the end.
// 4. A song that needs more pattern grids than 65520 bytes hold is
//    converted whole: the output image is as large as the header block and
//    one grid for every pattern below the pattern count (at most 254).
// 5. A pattern whose paragraph pointer is 0, or leads outside the bytes
//    read, is an empty pattern (all 0xFF). Packed rows that run past the
//    bytes read end the pattern at the first byte beyond them: a field
//    (note and instrument, volume, command and info) is stored, and raises
//    the highest channel (or counts as a left-out field of choice 3), only
//    when all its bytes lie within the bytes read, and the pattern's
//    remaining rows stay empty. Header fields, order entries, pointer-table
//    entries and instrument bytes beyond the bytes read count as 0, byte by
//    byte.
// 6. The instrument count is InsNum cut to the instrument pointer-table
//    entries that lie wholly within the bytes read (a real song's table
//    always does), so that the pattern-area offset fits its 16 bits. The
//    pattern pointer table is still found behind InsNum entries.
//
// Steps of the conversion, which name the place of its run-time error
// report ("Runtime error 203 at 0004:0001."):
//   1 (0001)  obtain the source image of 65520 bytes
//   2 (0002)  read the song into it, one read of up to 65520 bytes
//   3 (0003)  plan the tune file from the song's header and tables
//   4 (0004)  obtain the output image: the header block and the grids
//   5 (0005)  build the header block and unpack every pattern
//   6 (0006)  write the header block in one piece
//   7 (0007)  write each row of each pattern, 5 x channel count bytes
//   8 (0008)  release both images
// Only steps 1 and 4 can fail (203, the memory cannot be had). Read and
// write failures are left to the pending I/O failure and go unreported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "common/files.hpp"
#include "common/runtime_error.hpp"

namespace tune {

// Bytes of the source image: what a DOS program could hold in one segment.
inline constexpr std::size_t source_image_size = 65520;

// Bytes of one pattern grid of the output image: 64 rows of 9 cells.
inline constexpr std::size_t grid_size = 2880;
inline constexpr std::size_t grid_row_size = 45;

// What the song's header and tables give, before any pattern is unpacked.
struct TunePlan {
    std::uint16_t order_count = 0;
    std::uint16_t instrument_count = 0;  // InsNum, cut by choice 6
    std::uint16_t pattern_count = 1;     // 1 + the highest pattern number
    std::uint16_t pattern_area_offset = 21;

    std::size_t header_block_size() const;
    // The header block and one grid per pattern.
    std::size_t output_image_size() const;
};

TunePlan plan_tune(std::span<const std::byte> song);

// The built output image, and what the unpacking found.
struct TuneImage {
    TunePlan plan;
    std::uint16_t channel_count = 0;   // 0 to 9
    bool channels_left_out = false;    // an entry for channel 9 to 31 carried a field
    std::span<const std::byte> bytes;  // the whole output image

    // Bytes 0 to 16 x pattern-area offset - 1 of the tune file.
    std::span<const std::byte> header_block() const;
    // The first 5 x channel count bytes of a row of a pattern's grid.
    std::span<const std::byte> row(std::size_t pattern, int row) const;
};

// Builds the tune file for `song` (the bytes read) into `output_image`,
// which must hold plan.output_image_size() bytes. Pure: reads only `song`,
// writes only `output_image`.
TuneImage build_tune(std::span<const std::byte> song, const TunePlan& plan, std::span<std::byte> output_image);

// The unit of the tune converter in the run-time error report.
inline constexpr std::uint16_t error_unit = 4;

// The steps listed above, as the places of the run-time error report.
enum class ConversionStep : std::uint16_t {
    source_image = 0x0001,
    output_image = 0x0004,
};

constexpr common::ErrorPlace place_of(ConversionStep step) { return common::place_of(error_unit, step); }

// What the conversion gives back: the stop when the memory could not be
// had (Failure::out_of_memory), whether channels were left out, and
// whether the bytes read carry the S3M mark ("SCRM" at 2Ch), which the
// conversion itself never looks at.
struct Conversion {
    std::optional<common::Stop> stop;
    bool channels_left_out = false;
    bool marked_as_s3m = false;
};

// The source image with the song read into it (steps 1 and 2). A flow
// whose source is a stream has this done before its overwrite question,
// since only the read tells whether the stream is longer than the image;
// the conversion then goes on from the image.
class SourceImage {
public:
    // Obtains the image and reads the song into it from the source's
    // position; the stop of step 1 when the memory cannot be had.
    [[nodiscard]] std::optional<common::Stop> read_song(common::ByteSource& source);
    bool holds_song() const { return bytes_ != nullptr; }
    std::span<const std::byte> song() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<std::byte[]> bytes_;
    std::size_t size_ = 0;
};

// The conversion of a song read into `image` (steps 3 to 8; the source
// image is released with its owner): writes the tune file to
// `destination` (the header block in one write, then one write per row).
[[nodiscard]] Conversion convert_song(const SourceImage& image, common::ByteSink& destination);

// The whole conversion: reads `source` from its position with one read,
// then as above. Neither file is opened or closed here.
[[nodiscard]] Conversion convert_song(common::ByteSource& source, common::ByteSink& destination);

}  // namespace tune
