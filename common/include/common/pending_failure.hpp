// The pending failure: the one failure per run that the programs which go
// on after a failing file step keep, and the skipping rule it drives. The
// session owns it; it is read where text is written, and run_program
// folds it into the flow's outcome at the end of the run.
#pragma once

#include <string>
#include <string_view>

#include "common/failure.hpp"
#include "common/first.hpp"

namespace common {

// A failing file step and the file it concerns, as the user typed it.
struct FileFailure {
    Failure failure = Failure::none;
    std::string file;
};

class PendingFailure {
public:
    // A failing file step of the file named `file`. File steps after a
    // failure are skipped, so the first one stays.
    void record(Failure failure, std::string_view file) {
        if (failed(failure)) file_failure_.record({failure, std::string(file)});
    }
    // A failing write to standard output. It silences the console only:
    // a destination the user agreed to replace is still written in full.
    void record_console(Failure failure) {
        if (failed(failure)) console_failure_.record(failure);
    }
    // Text output to files is skipped while a file failure is pending;
    // console text also after a failing console write.
    bool blocks_files() const { return file_failure_.has_value(); }
    bool blocks_console() const { return blocks_files() || console_failure_.has_value(); }

    // What the run ends with, if a file step failed.
    const std::optional<FileFailure>& file_failure() const { return file_failure_.value(); }
    // The first failing write to standard output, which ends a run that
    // was asked only to write there (--help, --version).
    const std::optional<Failure>& console_failure() const { return console_failure_.value(); }

private:
    First<FileFailure> file_failure_;
    First<Failure> console_failure_;
};

}  // namespace common
