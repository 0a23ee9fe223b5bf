// Messages on standard output and answers from standard input, with the
// skipping rule of the pending failure.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/pending_failure.hpp"

namespace common {

// The two standard handles. The program's device is the host's console;
// tests hand in one over memory.
class ConsoleDevice {
public:
    virtual ~ConsoleDevice() = default;
    // Whether standard output is a device; its text then goes out at once.
    virtual bool is_device() const = 0;
    virtual dos::Failure write(std::string_view bytes) = 0;
    // The next line of standard input without its LF; nothing at its end.
    virtual std::optional<std::string> read_line() = 0;
};

class Console {
public:
    Console(ConsoleDevice& device, PendingFailure& pending) : device_(device), pending_(pending) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    ~Console() { flush(); }

    // A message: the text and CR LF.
    void write_line(std::string_view text);
    // Text without line end (the two texts of the overwrite question).
    void write_text(std::string_view text);
    // The first character of the next answer line, CR for an empty one;
    // nothing when standard input has no more lines. Everything written
    // before is passed on first, so the question shows.
    std::optional<char> read_answer();
    // Standard input is taken by a source file: the answers see its end.
    void end_input() { input_ended_ = true; }
    void flush();
    // A message passed on at once, for a program that stops at the first
    // failing step: gives the failure of its write.
    [[nodiscard]] dos::Failure write_line_at_once(std::string_view text);
    // Writes a line at once, whatever failure is pending (the run-time
    // error report).
    void write_line_unconditionally(std::string_view text);

private:
    void put(std::string_view text);

    ConsoleDevice& device_;
    PendingFailure& pending_;
    std::array<char, 4096> buffer_{};
    std::size_t used_ = 0;
    bool input_ended_ = false;
};

}  // namespace common
