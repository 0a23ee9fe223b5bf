// What every program of the suite runs on: the parameters, the drives, the
// console and the pending failure of one run, set up over the host; and
// the one place where a run ends.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.hpp"
#include "common/console.hpp"
#include "common/dialogue.hpp"
#include "common/outcome.hpp"
#include "common/path.hpp"
#include "common/pending_failure.hpp"

namespace common {

struct Session {
    std::string_view program_name;  // "DATA2SRC", as the lines on standard error begin
    const Parameters& parameters;  // the DOS parameters, after the options
    const DriveState& drives;
    Overwriting overwriting;  // --yes: replace an existing output without asking
    PendingFailure& pending;
    Console& console;
    // The words of the command line, as typed, that the DOS rule split
    // into more than one parameter ("my logo.bin").
    std::span<const std::string> split_words;
};

using MainFlow = Outcome (*)(Session& session);

// Runs a program's main flow and gives its exit status:
//   0    the run did what it was asked, or the user answered N; also the
//        usage text for --help, and --version
//   1    it refused what the command line asked (the usage text, an option
//        it does not know, an error message, no answer to the overwrite
//        question, nothing found)
//   the failure number when a file step failed (it wins over 1), and
//        after the run-time error report
//   on a POSIX host, Ctrl-C ends the program by SIGINT; on Windows by 255
// Every run that ends with a status other than 0 writes at least one line
// "NAME: subject: reason" on standard error (the outcome's diagnostics);
// a run that ends with 0 writes none but its warnings.
// The standard-error line of a usage text shown for a wrong parameter
// count: "2 parameters given, 3 expected (see data2src --help)". It names
// the likely slip: an option typed among the parameters, or a word that a
// blank split apart.
Diagnostic parameter_count_line(const Session& session, int expected);

int run_program(int argc, char** argv, std::string_view program_name, MainFlow main_flow);

// What a run shows at its end, after the text the flow wrote.
struct RunEnd {
    int status = 0;
    std::optional<std::string> report;     // the run-time error report, for standard output
    std::vector<std::string> error_lines;  // for standard error, each "NAME: subject: reason"
};

// The end of a run whose flow returned `outcome`, once the flow has closed
// its files: the run's pending file failure folded in (it wins over a
// completion or a refusal and is told first; a stop keeps its report), a
// failing write of the text that --help or --version asked for, and the
// usage line of an unknown option.
RunEnd end_of_run(Outcome outcome, const PendingFailure& pending, const Options& options,
                  std::string_view program_name);

}  // namespace common
