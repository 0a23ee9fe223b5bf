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
// run-time error report and its number as exit status. It never asks, so
// --yes, which the other programs take, changes nothing here.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

constexpr int parameter_count = 3;

// A message of the main flow; a failing write stops the run.
std::optional<common::Stop> say(common::Console& console, std::string_view line, palette::PaletteStep step) {
    if (common::Failure failure = console.write_line_at_once(line); common::failed(failure))
        return palette::message_stop(failure, step);
    return std::nullopt;
}

// The usage text, then the usage outcome, unless writing it stopped the run.
common::Outcome print_usage(common::Console& console, common::Diagnostic why) {
    for (std::string_view line : usage_lines)
        if (auto stop = say(console, line, palette::PaletteStep::usage_line)) return common::Outcome::stopped(*stop);
    return common::Outcome::usage(std::move(why));
}

// A refusal's message, then the refusal, unless writing it stopped the run.
common::Outcome refuse(common::Console& console, std::string_view line, palette::PaletteStep step,
                       common::Diagnostic why) {
    if (auto stop = say(console, line, step)) return common::Outcome::stopped(*stop);
    return common::Outcome::refused(std::move(why));
}

// An integer parameter as an unsigned 16-bit number: -1 is 65535.
std::optional<std::uint16_t> parse_color_number(std::string_view text) {
    auto value = common::parse_integer(text);
    if (!value) return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFF);
}

// How the run ended, told after the pictures refused before it.
common::Outcome after_refusals(const std::vector<common::Diagnostic>& refusals, common::Outcome outcome) {
    outcome.tell_first(refusals);
    return outcome;
}

common::Outcome extract_palettes(common::Session& session) {
    common::Console& console = session.console;
    const common::Parameters& parameters = session.parameters;
    if (parameters.count() != parameter_count)
        return print_usage(console, common::parameter_count_line(session, parameter_count));
    auto first = parse_color_number(parameters[2]);
    auto count = parse_color_number(parameters[3]);
    if (!first) return print_usage(console, common::parameter_fault_line(parameters, 2, "an integer", "first color"));
    if (!count)
        return print_usage(console, common::parameter_fault_line(parameters, 3, "an integer", "number of colors"));

    std::string_view pattern = parameters[1];
    palette::PatternParts parts = common::split_name(pattern);
    if (!palette::is_picture_extension(parts.extension))
        return refuse(console, std::string(pattern) + " is not an LBM file.", palette::PaletteStep::refusal_line,
                      std::string(pattern) + ": not a picture name (the extension must be .LBM or .BBM)");

    palette::PatternDirectory directory = palette::pattern_directory(parts.directory, session.drives);
    common::DirectorySearch search;
    if (common::Failure failure = search.find_first({directory.host, parts.bare_name}); common::failed(failure))
        return refuse(console, "Can't find " + std::string(pattern), palette::PaletteStep::not_found_line,
                      std::string(pattern) + (failure == common::Failure::path_not_found
                                                  ? ": no such directory"
                                                  : ": no file matches"));
    std::vector<common::Diagnostic> refusals;
    do {
        palette::PictureFiles files = palette::picture_files(directory, search.match());
        palette::Extraction extraction = palette::extract_palette(files, {*first, *count}, console);
        if (extraction.stop) return after_refusals(refusals, common::Outcome::stopped(*extraction.stop));
        if (extraction.refusal) refusals.push_back(*extraction.refusal);
    } while (!common::failed(search.find_next()));
    if (refusals.empty()) return common::Outcome::completed();
    return after_refusals(refusals, common::Outcome::refused({}));
}

}  // namespace

int main(int argc, char** argv) { return common::run_program(argc, argv, "HUEDUMP", extract_palettes); }
