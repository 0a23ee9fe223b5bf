// The pending failure: the one failure per run that the programs which go
// on after a failing file step keep, and the skipping rule it drives. The
// session owns it; it is read where text is written and where the run
// ends.
#pragma once

#include <string>
#include <string_view>

#include "host/failure.hpp"

namespace common {

using Failure = dos::Failure;

class PendingFailure {
public:
    // A failing file step of the file named `file` (as the user typed it).
    // File steps after a failure are skipped, so the first one stays.
    void record(dos::Failure failure, std::string_view file) {
        if (dos::failed(failure) && !dos::failed(file_failure_)) {
            file_failure_ = failure;
            file_.assign(file);
        }
    }
    // A failing write to standard output. It silences the console only:
    // a destination the user agreed to replace is still written in full.
    void record_console(dos::Failure failure) {
        if (dos::failed(failure)) console_failure_ = failure;
    }
    // Text output to files is skipped while a file failure is pending;
    // console text also after a failing console write.
    bool blocks_files() const { return dos::failed(file_failure_); }
    bool blocks_console() const { return blocks_files() || dos::failed(console_failure_); }

    // What the run ends with: the file failure and the file it concerns.
    dos::Failure file_failure() const { return file_failure_; }
    std::string_view failed_file() const { return file_; }

private:
    dos::Failure file_failure_ = dos::Failure::none;
    dos::Failure console_failure_ = dos::Failure::none;
    std::string file_;
};

}  // namespace common
