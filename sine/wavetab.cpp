// WAVETAB: writes a table of sine values as an include file.
//
// usage: WAVETAB <command> <output file> <# of entries> <minimum> <maximum>
//                <minimum difference> <start angle> <end angle>
//
// The sine wave runs from the minimum to the maximum; the entries sample it
// from the start angle in equal steps up to, not including, the end angle
// (degrees), each value a whole multiple of the minimum difference. The
// command (-ab, -aw, -ad, -pb, -pw, -pd) picks bytes, words or doublewords
// in assembly or Turbo Pascal style.
#include <array>
#include <string_view>

#include "sine/main_flow.hpp"

namespace {

// Code page 437: B3h is the vertical bar, C4h the horizontal line and D9h
// the corner. Each bar stands under the middle of its placeholder.
// clang-format off
constexpr std::array<std::string_view, 14> usage_head = {
    "Sine data include file generator by Kip/xeVol.",
    "This program can generate a sine include file.",
    "Parameters:",
    "WAVETAB <str> <str> <num> <num> <num> <num> <num> <num>",
    "          \xB3     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3",
    " command\xC4\xC4\xD9     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3",
    " output file\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3     \xB3     \xB3     \xB3     \xB3",
    " # of entries\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3     \xB3     \xB3     \xB3",
    " minimum\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3     \xB3     \xB3",
    " maximum\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3     \xB3",
    " minimum difference\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3     \xB3",
    " start angle\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9     \xB3",
    " end angle\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
    "    Commands are:",
};
// clang-format on

constexpr sine::SineProgram wavetab{usage_head, sine::TableKind::values};

}  // namespace

int main(int argc, char** argv) {
    return common::run_program(argc, argv, "WAVETAB", [](common::Session& session) { return sine::generate_table(session, wavetab); });
}
