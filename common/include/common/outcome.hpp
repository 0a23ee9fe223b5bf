// How a run ended: the one carrier from a main flow to the exit status
// and the lines on standard error.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/pending_failure.hpp"
#include "common/runtime_error.hpp"

namespace common {

// A line for standard error, after the program's name and ": ": what went
// wrong in the user's terms, "subject: reason".
using Diagnostic = std::string;

class Outcome {
public:
    struct Completed {};  // did what it was asked, or the user answered N
    struct Usage {};      // printed the usage text instead
    struct Refused {};    // refused what the command line asked, before or instead of doing it
    struct Failed {       // a file step failed, and the run said so in its own message or not at all
        Failure failure;
    };
    struct Stopped {  // a failure it cannot go on from: the run-time error report
        Failure failure;
        ErrorPlace place;
    };
    using End = std::variant<Completed, Usage, Refused, Failed, Stopped>;

    static Outcome completed() { return Outcome(Completed{}, {}); }
    static Outcome usage(Diagnostic why) { return Outcome(Usage{}, std::move(why)); }
    static Outcome refused(Diagnostic why) { return Outcome(Refused{}, std::move(why)); }
    static Outcome failed(Failure failure, Diagnostic why) { return Outcome(Failed{failure}, std::move(why)); }
    static Outcome stopped(Stop stop) { return Outcome(Stopped{stop.failure, stop.place}, std::move(stop.why)); }
    // The end of a run that goes on after a failing file step: that
    // failure wins over a completion or a refusal, and is told first; a
    // stop keeps its report and status. run_program folds it in, once the
    // flow has closed its files.
    static Outcome from(const PendingFailure& pending, Outcome outcome);

    // One more line for standard error (a warning, a further refusal); the
    // end stays as it is.
    void tell(Diagnostic why) { lines_.push_back(std::move(why)); }
    // Lines for standard error of what went wrong earlier in the run, told
    // before the outcome's own.
    void tell_first(std::span<const Diagnostic> earlier) { lines_.insert(lines_.begin(), earlier.begin(), earlier.end()); }

    const End& end() const { return end_; }
    // Every line for standard error, in order.
    std::span<const Diagnostic> diagnostics() const { return lines_; }

private:
    Outcome(End end, Diagnostic why) : end_(end) {
        if (!why.empty()) lines_.push_back(std::move(why));
    }

    End end_;
    std::vector<Diagnostic> lines_;
};

inline Outcome Outcome::from(const PendingFailure& pending, Outcome outcome) {
    const auto& file_failure = pending.file_failure();
    if (!file_failure) return outcome;
    if (!std::holds_alternative<Stopped>(outcome.end_)) outcome.end_ = Failed{file_failure->failure};
    const Diagnostic failure_line = file_failure->file + ": " + std::string(failure_text(file_failure->failure));
    outcome.tell_first({&failure_line, 1});
    return outcome;
}

}  // namespace common
