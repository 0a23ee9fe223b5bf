// The failure numbers of the suite: one type for every number a program
// can report, from a host call up to the run-time error report and the
// exit status. Pure; no system headers.
#pragma once

#include <cstdint>
#include <string_view>

namespace dos {

// The numbers are DOS's own (the DOS error codes, 150 + a critical error)
// and the run-time error numbers of the suite's programs. Any other
// number a host passes through keeps its value.
enum class [[nodiscard]] Failure : std::uint16_t {
    none = 0,
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,
    invalid_handle = 6,
    no_more_files = 18,
    disk_read_error = 100,   // a file ended before the bytes read
    disk_write_error = 101,  // a write that wrote fewer bytes than given
    file_not_open = 103,
    write_protected = 150,   // 150 + critical error 0
    drive_not_ready = 152,   // 150 + critical error 2
    general_failure = 162,   // 150 + critical error 12
    division_by_zero = 200,
    out_of_memory = 203,
    real_overflow = 205,
    invalid_real_operation = 207,
};

constexpr bool failed(Failure failure) { return failure != Failure::none; }
constexpr std::uint16_t number_of(Failure failure) { return static_cast<std::uint16_t>(failure); }

// The failure in words, for a line on standard error ("path not found").
constexpr std::string_view failure_text(Failure failure) {
    switch (failure) {
    case Failure::none: return "no failure";
    case Failure::file_not_found: return "file not found";
    case Failure::path_not_found: return "path not found";
    case Failure::too_many_open_files: return "too many open files";
    case Failure::access_denied: return "access denied";
    case Failure::invalid_handle: return "invalid file handle";
    case Failure::no_more_files: return "no more files";
    case Failure::disk_read_error: return "disk read error";
    case Failure::disk_write_error: return "disk write error";
    case Failure::file_not_open: return "file not open";
    case Failure::write_protected: return "disk is write-protected";
    case Failure::drive_not_ready: return "drive not ready";
    case Failure::general_failure: return "general failure";
    case Failure::division_by_zero: return "division by zero";
    case Failure::out_of_memory: return "not enough memory";
    case Failure::real_overflow: return "floating point overflow";
    case Failure::invalid_real_operation: return "invalid floating point operation";
    }
    return "failure";
}

// A value together with the failure of the call that gave it.
template <typename T>
struct [[nodiscard]] Result {
    T value{};
    Failure failure = Failure::none;
    bool ok() const { return failure == Failure::none; }
};

}  // namespace dos
