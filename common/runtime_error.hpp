// The run-time error report that ends a run on a failure it cannot go on
// from: "Runtime error NNN at SSSS:OOOO." with the failure number as exit
// status. Only run_program writes it.
//
// The place names the failing step the same way on every run: SSSS is the
// unit (each program family declares its own number) and OOOO the number
// of the step within it, listed where each family defines its steps.
#pragma once

#include <cstdint>
#include <string>

#include "host/failure.hpp"

namespace common {

using Failure = dos::Failure;

struct ErrorPlace {
    std::uint16_t unit = 0;
    std::uint16_t step = 0;
};

// A step of a family: its unit and the step's own number.
template <typename Step>
constexpr ErrorPlace place_of(std::uint16_t unit, Step step) {
    return {unit, static_cast<std::uint16_t>(step)};
}

// What ends a run early: the failure and the place of its report.
struct Stop {
    dos::Failure failure = dos::Failure::none;
    ErrorPlace place;
};

std::string runtime_error_line(dos::Failure failure, ErrorPlace place);

}  // namespace common
