// How a main flow ended, for run_program to turn into the exit status.
#pragma once

#include <optional>

#include "common/runtime_error.hpp"

namespace common {

// How a main flow ended. The flow has closed what it opened; run_program
// writes what is left to write and gives the exit status.
class Outcome {
public:
    enum class Kind {
        completed,  // did what it was asked, or the user answered N
        usage,      // printed the usage text instead
        refused,    // refused what the command line asked, before or instead of doing it
        failed,     // a file step failed, and the run said so in its own message
        stopped,    // a failure it cannot go on from: the run-time error report
    };

    static Outcome completed() { return Outcome(Kind::completed, {}); }
    static Outcome usage() { return Outcome(Kind::usage, {}); }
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

}  // namespace common
