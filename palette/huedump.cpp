// HUEDUMP: palette files for every LBM or BBM picture that a name matches.
//
// usage: HUEDUMP <lbm-file name (Wildcards allowed.)> <first color> <number of colors>
//
// For each picture that the name (with "?" and "*" allowed in its name
// part) matches, in ascending order of the names, the colours first to
// first + number - 1 of its palette are written to a palette file beside
// it: the picture's name with the extension PAL in the letter case of the
// picture's extension, an existing one replaced without a question. The
// two numbers are integer parameters kept as their low 16 bits (-1 is
// 65535). A picture whose palette cannot supply the range is reported and
// passed over, and the run then ends with 1. Every file step and every
// message line is tested at once: the first failure ends the run with the
// run-time error report and its number as exit status.
#include <array>
#include <string>
#include <string_view>

#include "common/command_line.hpp"
#include "common/program.hpp"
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

// A message of the main flow; a failing write stops the run.
std::optional<common::Stop> say(common::Console& console, std::string_view line, palette::PaletteStep step) {
    if (common::Failure failure = console.write_line_at_once(line); dos::failed(failure))
        return common::Stop{failure, palette::place_of(step)};
    return std::nullopt;
}

// A refusal, unless writing its message stopped the run.
common::Outcome refused_unless_stopped(const std::optional<common::Stop>& stop) {
    return stop ? common::Outcome::stopped(*stop) : common::Outcome::refused();
}

common::Outcome usage_unless_stopped(const std::optional<common::Stop>& stop) {
    return stop ? common::Outcome::stopped(*stop) : common::Outcome::usage();
}

std::optional<common::Stop> print_usage(common::Console& console) {
    for (std::string_view line : usage_lines)
        if (auto stop = say(console, line, palette::PaletteStep::usage_line)) return stop;
    return std::nullopt;
}

// An integer parameter as an unsigned 16-bit number: -1 is 65535.
std::optional<std::uint16_t> parse_color_number(std::string_view text) {
    auto value = common::parse_integer(text);
    if (!value) return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFF);
}

common::Outcome extract_palettes(common::Session& session) {
    common::Console& console = session.console;
    const common::Parameters& parameters = session.parameters;
    if (parameters.count() != 3) return usage_unless_stopped(print_usage(console));
    auto first = parse_color_number(parameters[2]);
    auto count = parse_color_number(parameters[3]);
    if (!first || !count) return usage_unless_stopped(print_usage(console));

    std::string_view pattern = parameters[1];
    palette::PatternParts parts = palette::split_pattern(pattern);
    if (!palette::is_picture_extension(parts.extension))
        return refused_unless_stopped(
            say(console, std::string(pattern) + " is not an LBM file.", palette::PaletteStep::refusal_line));

    palette::PatternDirectory directory = palette::pattern_directory(parts.directory, session.drives);
    common::DirectorySearch search;
    if (dos::failed(search.find_first(palette::search_pattern(directory, parts))))
        return refused_unless_stopped(
            say(console, "Can't find " + std::string(pattern), palette::PaletteStep::not_found_line));
    bool refused_some = false;
    do {
        palette::PictureFiles files = palette::picture_files(directory, search.match());
        palette::Extraction extraction = palette::extract_palette(files, {*first, *count}, console);
        if (extraction.stop) return common::Outcome::stopped(*extraction.stop);
        refused_some = refused_some || extraction.refused;
    } while (!dos::failed(search.find_next()));
    return refused_some ? common::Outcome::refused() : common::Outcome::completed();
}

}  // namespace

int main(int argc, char** argv) { return common::run_program(argc, argv, "HUEDUMP", extract_palettes); }
