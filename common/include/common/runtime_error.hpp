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

#include "common/failure.hpp"
#include "common/first.hpp"

namespace common {

struct ErrorPlace {
    std::uint16_t unit = 0;
    std::uint16_t step = 0;
};

// A step of a family: its unit and the step's own number.
template <typename Step>
constexpr ErrorPlace place_of(std::uint16_t unit, Step step) {
    return {unit, static_cast<std::uint16_t>(step)};
}

// What ends a run early: the failure, the place of its report, and what
// failed in the user's terms for standard error ("TITLE.PAL: disk is
// write-protected (creating the palette file)").
struct Stop {
    Failure failure = Failure::none;
    ErrorPlace place;
    std::string why;
};

// The stop of a worker that ends at its first failing step.
using FirstStop = First<Stop>;

std::string runtime_error_line(Failure failure, ErrorPlace place);

}  // namespace common
