// The run-time error report that ends a run on a failure it cannot go on
// from: "Runtime error NNN at SSSS:OOOO." with the failure number as exit
// status.
//
// The place names the failing step the same way on every run: SSSS is the
// part of the suite (ErrorUnit) and OOOO the number of the step within it,
// listed where each part defines its steps.
#pragma once

#include <cstdint>
#include <string>

#include "common/console.hpp"

namespace common {

enum class ErrorUnit : std::uint16_t {
    shared = 1,
    data_converter = 2,
    sine_tables = 3,
    tune_converter = 4,
    palette_extractor = 5,
};

struct ErrorPlace {
    ErrorUnit unit;
    std::uint16_t step;
};

std::string runtime_error_line(std::uint16_t failure, ErrorPlace place);

// Passes on the console text written so far, writes the report and ends
// the program; output files being written are left as far as they got.
[[noreturn]] void end_with_runtime_error(Console& console, std::uint16_t failure, ErrorPlace place);

}  // namespace common
