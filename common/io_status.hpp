// The pending I/O failure: the one failure code per run that the programs
// which go on after file failures keep, and the skipping rule it drives.
#pragma once

#include <cstdint>

namespace common {

// Run-time failure numbers of the suite's own, beside the DOS ones.
namespace failure {
inline constexpr std::uint16_t disk_read_error = 100;  // a file ended before the bytes read
inline constexpr std::uint16_t file_not_open = 103;
}

class IoStatus {
public:
    // A failing file step; replaces any code stored before.
    void record(std::uint16_t failure) {
        if (failure != 0) file_failure_ = failure;
    }
    // A failing write to standard output. It silences the console only:
    // a destination the user agreed to replace is still written in full.
    void record_console(std::uint16_t failure) {
        if (failure != 0) console_failure_ = failure;
    }
    // Text output to files is skipped while a file failure is pending;
    // console text also after a failing console write.
    bool files_blocked() const { return file_failure_ != 0; }
    bool console_blocked() const { return file_failure_ != 0 || console_failure_ != 0; }

    // The failure status query: the pending file failure, then cleared.
    std::uint16_t query() {
        std::uint16_t failure = file_failure_;
        file_failure_ = 0;
        return failure;
    }

private:
    std::uint16_t file_failure_ = 0;
    std::uint16_t console_failure_ = 0;
};

}  // namespace common
