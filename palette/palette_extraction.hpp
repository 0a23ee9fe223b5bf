// The palette extraction of HUEDUMP: the work on one picture. It reads the
// number of bit planes and a range of the colour map of an LBM or BBM
// picture at their fixed places and writes the range, each component cut
// from 8 to 6 bits, as a palette file of db lines.
//
// The picture is taken to be an IFF ILBM file whose first chunk is the
// bitmap header and whose second the colour map. Nothing else is tested:
//
//   byte 28           number of bit planes (1, 2, 4, 8: 2, 4, 16, 256 colours)
//   bytes 48 + 3 x k  colour k: red, green, blue, 8 bits each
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
};

constexpr common::ErrorPlace place_of(PaletteStep step) { return common::place_of(error_unit, step); }

// What became of one picture.
struct Extraction {
    std::optional<common::Stop> stop;  // the failing step, which ends the run
    bool refused = false;              // the range is not there: "Cannot extract ..."
};

// Handles one picture: its palette file is written and closed, or the
// size message printed, before it returns. The first failing step ends the
// work and is given back as the stop of the run; the palette file is
// created only after the colours were read.
[[nodiscard]] Extraction extract_palette(const PictureFiles& files, ColorRange range, common::Console& console);

}  // namespace palette
