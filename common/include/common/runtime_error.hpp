// The run-time error report that ends a run on a failure it cannot go on
// from: "Runtime error NNN at SSSS:OOOO." with the failure number as exit
// status. Only run_program writes it.
//
// The place names the failing step the same way on every run: SSSS is the
// unit (each program family declares its own number) and OOOO the number
// of the step within it, listed where each family defines its steps.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

// Memory that could not be had outside the steps a family numbers itself
// (anywhere in the run but TUNECONV's two images): unit 1, what every
// program shares, step 1 ("Runtime error 203 at 0001:0001.").
inline constexpr ErrorPlace run_memory_place{1, 1};

// The report as fixed text, CR LF included, for a run that can have no
// more memory to make it in.
struct RuntimeErrorText {
    std::array<char, 33> chars{};
    constexpr std::string_view line() const { return {chars.data(), chars.size() - 2}; }
    constexpr std::string_view with_line_end() const { return {chars.data(), chars.size()}; }
};

constexpr RuntimeErrorText runtime_error_text(Failure failure, ErrorPlace place) {
    RuntimeErrorText text;
    constexpr std::string_view frame = "Runtime error NNN at SSSS:OOOO.\r\n";
    std::copy(frame.begin(), frame.end(), text.chars.begin());
    auto put = [&](std::size_t end, unsigned value, unsigned base, std::size_t digits) {
        for (std::size_t i = 0; i < digits; ++i, value /= base) text.chars[end - 1 - i] = "0123456789ABCDEF"[value % base];
    };
    put(17, dos::number_of(failure), 10, 3);
    put(25, place.unit, 16, 4);
    put(30, place.step, 16, 4);
    return text;
}

std::string runtime_error_line(Failure failure, ErrorPlace place);

}  // namespace common
