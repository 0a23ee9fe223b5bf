// HUEDUMP: palette files for every LBM or BBM picture that a name matches.
//
// usage: HUEDUMP <lbm-file name (Wildcards allowed.)> <first color> <number of colors>
//
// For each picture that the name (with "?" and "*" allowed in its
// directory and name parts) matches, in ascending order of the names, the
// colours first to first + number - 1 of its palette are written to a
// palette file beside it: the picture's name with the extension .PAL, an
// existing one replaced without a question. The two numbers are integer
// parameters kept as their low 16 bits (-1 is 65535). A picture whose
// palette cannot supply the range is reported and passed over. Every file
// step and every message line is tested at once: the first failure ends
// the run with the run-time error report and its number as exit status.
#include <array>
#include <string>
#include <string_view>

#include "common/command_line.hpp"
#include "common/program.hpp"
#include "common/runtime_error.hpp"
#include "common/search.hpp"
#include "palette/palette_extraction.hpp"
#include "palette/picture_names.hpp"

namespace {

constexpr std::array<std::string_view, 5> usage_lines = {
    "Palette extractor utility by Kip/xeVol.",
    "This program can copy the palette from an LBM or BBM file to a text file",
    "that can be INCLUDEd in assembly source.",
    "Parameters: HUEDUMP <lbm-file name> <first color> <number of colors>",
    "HUEDUMP <lbm-file name (Wildcards allowed.)> <first color> <number of colors>",
};

[[noreturn]] void end_run(common::Console& console, palette::PaletteStatus status) {
    common::end_with_runtime_error(console, status.failure,
                                   {common::ErrorUnit::palette_extractor, static_cast<std::uint16_t>(status.step)});
}

// A message of the main flow; a failing write ends the run.
void say(common::Console& console, std::string_view line, palette::PaletteStep step) {
    if (std::uint16_t failure = console.write_line_at_once(line); failure != 0) end_run(console, {failure, step});
}

void print_usage(common::Console& console) {
    for (std::string_view line : usage_lines) say(console, line, palette::PaletteStep::usage_line);
}

// An integer parameter as an unsigned 16-bit number: -1 is 65535.
std::optional<std::uint16_t> parse_color_number(std::string_view text) {
    auto value = common::parse_integer(text);
    if (!value) return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFF);
}

void extract_palettes(common::Session& session) {
    common::Console& console = session.console;
    const common::Parameters& parameters = session.parameters;
    if (parameters.count() != 3) return print_usage(console);
    auto first = parse_color_number(parameters[2]);
    auto count = parse_color_number(parameters[3]);
    if (!first || !count) return print_usage(console);

    std::string_view pattern = parameters[1];
    palette::PatternParts parts = palette::split_pattern(pattern);
    if (!palette::is_picture_extension(parts.extension))
        return say(console, std::string(pattern) + " is not an LBM file.", palette::PaletteStep::refusal_line);

    common::DirectorySearch search;
    if (search.find_first(pattern) != 0)
        return say(console, "Can't find " + std::string(pattern), palette::PaletteStep::not_found_line);
    do {
        palette::PictureFiles files = palette::picture_files(parts.directory, search.match());
        palette::PaletteStatus status = palette::extract_palette(files, {*first, *count}, console);
        if (!status.ok()) end_run(console, status);
    } while (search.find_next() == 0);
}

}  // namespace

int main(int argc, char** argv) { return common::run_program(argc, argv, extract_palettes); }
