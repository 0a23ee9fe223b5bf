// The palette extraction of HUEDUMP: the work on one picture. It reads the
// number of bit planes and a range of the colour map of an LBM or BBM
// picture and writes the range, each component cut from 8 to 6 bits, as a
// palette file of db lines.
//
// The picture is taken to be an IFF file (FORM, its length, the form type,
// then chunks of a 4-byte id, a 4-byte big-endian length and the data,
// padded to an even length) whose first chunk is the bitmap header, as
// every writer puts it:
//
//   byte 28           number of bit planes (1, 2, 4, 8: 2, 4, 16, 256 colours)
//
// The colour map is the first CMAP chunk, looked up by walking the chunks
// from byte 12, since writers may put others (CAMG, ANNO, AUTH, ...) before
// it; colour k is red, green, blue at 3 x k of its data, and it holds
// length / 3 colours. A file that ends before any CMAP has none, unless the
// FORM's length (bytes 4 to 7) says it goes on: then it is cut short, and
// its colours are taken to lie beyond its end, as for a picture that ends
// inside its colour map. Neither ids nor the form type are tested
// otherwise, but for the line that says why a picture was refused.
//
// Palette file (CR LF line ends, \t a TAB):
//
//   ; first_color\t\tequ\t<first>
//   ; number_of_colors\tequ\t<count>
//   <empty line>
//   \tdb\t<red>, <green>, <blue>\t; <colour>     one line per colour, fields of width 2
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/console.hpp"
#include "common/runtime_error.hpp"
#include "palette/picture_names.hpp"

namespace palette {

// The colours f to f + n - 1 (unsigned 16-bit each, the sum taken in full).
struct ColorRange {
    std::uint16_t first = 0;
    std::uint16_t count = 0;
};

// Palette size of a picture with that many bit planes; 0 when none can be
// taken.
std::uint16_t colors_for_planes(std::uint8_t planes);

// Whether a palette of `colors` colours holds the whole range.
bool range_fits(std::uint16_t colors, ColorRange range);

// What the walk over the chunks found about the colour map.
enum class ColorMapState {
    present,    // a CMAP chunk whose header is in the file
    missing,    // none in a file as long as its FORM says, or longer
    cut_short,  // none before the file ends short of its FORM's length
};

// The colour map of a picture: colour k is read at data_at + 3 x k. For a
// picture cut short, data_at is where the data of the chunk that the file
// ends in (or before) would start, so reading any colour there finds the
// end of the file, as for a picture that ends inside its colour map.
struct ColorMap {
    ColorMapState state = ColorMapState::missing;
    std::uint64_t data_at = 0;
    std::uint32_t colors = 0;  // present: the whole colours of its length field
};

// Whether the colour map holds the whole range (f + n taken in full); a
// picture cut short is left to the read of the colours.
bool map_holds(const ColorMap& map, ColorRange range);

// The text of the palette file for the colour map bytes of the range
// (3 x count bytes, red, green, blue per colour).
std::string palette_text(ColorRange range, std::span<const std::byte> color_map);

// The unit of the palette extractor in the run-time error report.
inline constexpr std::uint16_t error_unit = 5;

// The places of the run-time error report for the palette extractor (the
// group after the unit 0005, e.g. "Runtime error 002 at 0005:0011."):
// fixed, the same on every run.
enum class PaletteStep : std::uint16_t {
    usage_line = 0x0001,        // a line of the usage text
    refusal_line = 0x0002,      // "... is not an LBM file."
    not_found_line = 0x0003,    // "Can't find ..."
    open_picture = 0x0011,
    seek_planes = 0x0012,
    read_planes = 0x0013,       // 100 when the picture is shorter than 29 bytes
    size_line = 0x0014,         // "Cannot extract a palette of that size from ..."
    close_refused = 0x0015,     // closing the picture after that line
    extracting_line = 0x0016,   // "Extracting palette from ... to ..."
    seek_color_map = 0x0017,
    read_color_map = 0x0018,    // 100 when the picture ends before the range
    create_palette = 0x0019,
    write_palette = 0x001A,     // a line of the palette file (101: disk full)
    close_palette = 0x001B,
    close_picture = 0x001C,
    size_picture = 0x001D,      // the size, before the walk over the chunks
    seek_chunk = 0x001E,        // a chunk header in the walk (the FORM's too)
    read_chunk = 0x001F,
};

constexpr common::ErrorPlace place_of(PaletteStep step) { return common::place_of(error_unit, step); }

// The stop of a message line of `step` that could not be written.
common::Stop message_stop(common::Failure failure, PaletteStep step);

// Why a picture cannot give the range, for standard error: the plane
// count it holds, the range against the colours of its planes or of its
// colour map, or no colour map; nothing when it can.
std::optional<std::string> planes_refusal(std::uint8_t planes, ColorRange range);
std::optional<std::string> map_refusal(const ColorMap& map, ColorRange range);

// Whether the first 12 bytes of a file are those of the IFF pictures that
// are read: "FORM", its length, and the form type "ILBM" or "PBM ". Only
// the refusal line for standard error looks at it: a file that is no such
// picture is refused as no picture, whatever stands at its fixed places.
bool is_picture_form(std::span<const std::byte> start);

// What became of one picture.
struct Extraction {
    std::optional<common::Stop> stop;    // the failing step, which ends the run
    std::optional<std::string> refusal;  // "Cannot extract ...": the picture and why
};

// Handles one picture: its palette file is written and closed, or the
// size message printed (the range beyond the plane count or beyond the
// colour map, or no colour map), before it returns. The first failing step ends the
// work and is given back as the stop of the run; the palette file is
// created only after the colours were read.
[[nodiscard]] Extraction extract_palette(const PictureFiles& files, ColorRange range, common::Console& console);

}  // namespace palette
