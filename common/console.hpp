// Messages on standard output and answers from standard input, with the
// skipping rule of the pending I/O failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/io_status.hpp"

namespace common {

// The two standard handles. The program's device talks to the host; tests
// hand in one over memory.
class ConsoleDevice {
public:
    virtual ~ConsoleDevice() = default;
    // Whether standard output is a device; its text then goes out at once.
    virtual bool is_device() const = 0;
    // Gives the failure number, 0 when every byte was written.
    virtual std::uint16_t write(std::string_view bytes) = 0;
    // The next byte of standard input; nothing at its end.
    virtual std::optional<char> read_byte() = 0;
};

class Console {
public:
    Console(ConsoleDevice& device, IoStatus& io) : device_(device), io_(io) {}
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
    void flush();
    // A message passed on at once, for a program that stops at the first
    // failing step: gives the failure number of its write, 0 when written.
    std::uint16_t write_line_at_once(std::string_view text);
    // Writes a line at once, whatever failure is pending (the run-time
    // error report).
    void write_line_unconditionally(std::string_view text);

private:
    void put(std::string_view text);

    ConsoleDevice& device_;
    IoStatus& io_;
    std::array<char, 4096> buffer_{};
    std::size_t used_ = 0;
};

}  // namespace common
