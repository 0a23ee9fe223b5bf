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
#include "common/runtime_error.hpp"

namespace common {

struct Session {
    const Parameters& parameters;
    const DriveState& drives;
    PendingFailure& pending;
    Console& console;
};

// How a main flow ended. The flow has closed what it opened; run_program
// writes what is left to write and gives the exit status.
class Outcome {
public:
    enum class Kind {
        completed,  // did what it was asked, or the user answered N
        refused,    // refused what the command line asked, before or instead of doing it
        failed,     // a file step failed, and the run said so in its own message
        stopped,    // a failure it cannot go on from: the run-time error report
    };

    static Outcome completed() { return Outcome(Kind::completed, {}); }
    static Outcome refused() { return Outcome(Kind::refused, {}); }
    static Outcome failed(dos::Failure failure) { return Outcome(Kind::failed, {failure, {}}); }
    static Outcome stopped(Stop stop) { return Outcome(Kind::stopped, stop); }
    // Stopped when there is a stop, else completed.
    static Outcome from(const std::optional<Stop>& stop) { return stop ? stopped(*stop) : completed(); }

    Kind kind() const { return kind_; }
    // The failure of a failed or stopped run, and the place of its report.
    const Stop& stop() const { return stop_; }

private:
    Outcome(Kind kind, Stop stop) : kind_(kind), stop_(stop) {}
    Kind kind_;
    Stop stop_;
};

using MainFlow = Outcome (*)(Session& session);

// Runs a program's main flow and gives its exit status: the failure number
// after the run-time error report, else 0.
int run_program(int argc, char** argv, MainFlow main_flow);

}  // namespace common
