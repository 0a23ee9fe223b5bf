// WAVESTEP: writes a table of sine differences as an include file: the
// first table value, then each value minus the one before it, so that
// adding the numbers up one after another gives back the table of WAVETAB.
//
// usage: WAVESTEP <command> <output file> <# of entries> <minimum> <maximum>
//                 <minimum difference> <start angle> <end angle>
//
// The parameters are those of WAVETAB.
#include <array>
#include <string_view>

#include "sine/main_flow.hpp"

namespace {

// Code page 437: B3h is the vertical bar, C4h the horizontal line and D9h
// the corner. Each bar stands under the middle of its placeholder.
// clang-format off
constexpr std::array<std::string_view, 14> usage_head = {
    "Sine delta data include file generator by Kip/xeVol.",
    "This program can generate a sine difference include file.",
    "Parameters:",
    "WAVESTEP <str> <str> <num> <num> <num> <num> <num> <num>",
    "           \xB3     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3",
    " command\xC4\xC4\xC4\xD9     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3",
    " output file\xC4\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3",
    " # of entries\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3     \xB3     \xB3     \xB3",
    " minimum\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3     \xB3     \xB3",
    " maximum\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3     \xB3",
    " minimum difference\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3",
    " start angle\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3",
    " end angle\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
    "    Commands are:",
};
// clang-format on

constexpr sine::SineProgram wavestep{usage_head, sine::TableKind::differences};

}  // namespace

int main(int argc, char** argv) {
    return common::run_program(argc, argv, "WAVESTEP", [](common::Session& session) { return sine::generate_table(session, wavestep); });
}
