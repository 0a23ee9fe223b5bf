// The run-time error report.
#include "common/runtime_error.hpp"

#include "host/dos.hpp"

namespace common {

namespace {

std::string padded(unsigned value, unsigned base, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value /= base) text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value % base];
    return text;
}

}  // namespace

std::string runtime_error_line(std::uint16_t failure, ErrorPlace place) {
    return "Runtime error " + padded(failure, 10, 3) + " at " + padded(static_cast<unsigned>(place.unit), 16, 4) + ":" +
           padded(place.step, 16, 4) + ".";
}

void end_with_runtime_error(Console& console, std::uint16_t failure, ErrorPlace place) {
    console.write_line_unconditionally(runtime_error_line(failure, place));
    dos::terminate(static_cast<std::uint8_t>(failure));
}

}  // namespace common
