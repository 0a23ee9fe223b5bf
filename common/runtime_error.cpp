// The run-time error report.
#include "common/runtime_error.hpp"

namespace common {
namespace {

// Builds the report from zero-padded numbers, filled from the last digit back: failure 5 in base
// 10 and width 3 gives "005". A value too wide for its field loses its leading digits.
std::string padded(unsigned value, unsigned base, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value /= base) text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value % base];
    return text;
}

}  // namespace

std::string runtime_error_line(dos::Failure failure, ErrorPlace place) {
    return "Runtime error " + padded(dos::number_of(failure), 10, 3) + " at " + padded(place.unit, 16, 4) + ":" +
           padded(place.step, 16, 4) + ".";
}

}  // namespace common
