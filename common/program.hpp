// What every program of the suite runs on: the parameters, the drives, the
// console and the pending failure of one run, set up over the host; and
// the one place where a run ends.
#pragma once

#include <optional>
#include <string_view>

#include "common/command_line.hpp"
#include "common/console.hpp"
#include "common/path.hpp"
#include "common/pending_failure.hpp"
#include "common/outcome.hpp"

namespace common {

struct Session {
    const Parameters& parameters;
    const DriveState& drives;
    PendingFailure& pending;
    Console& console;
};

using MainFlow = Outcome (*)(Session& session);

// Runs a program's main flow and gives its exit status:
//   0    the run did what it was asked, or the user answered N; also the
//        usage text for exactly "--help", and "--version"
//   1    it refused what the command line asked (the usage text, an error
//        message, no answer to the overwrite question, nothing found)
//   the failure number when a file step failed (it wins over 1), and
//        after the run-time error report
// A file failure that the run's own messages did not mention is told on
// standard error: the program's name, the file as typed, the failure.
int run_program(int argc, char** argv, std::string_view program_name, MainFlow main_flow);

}  // namespace common
