// The table writer of WAVETAB and WAVESTEP: a sine wave scaled to a minimum
// and a maximum, sampled at equal angle steps, quantised to a minimum
// difference and written as an include file, eight fields to a line.
#pragma once

#include <cstdint>
#include <optional>

#include "common/files.hpp"
#include "common/include_command.hpp"
#include "common/runtime_error.hpp"
#include "sine/real_number.hpp"

namespace sine {

// WAVETAB writes the table values, WAVESTEP each value minus the one
// before it (the first minus 0).
enum class TableKind { values, differences };

// What the command line gives the table writer.
struct TableRequest {
    common::IncludeFormat format;  // what one of the six include commands picks
    std::int32_t entry_count;
    Real minimum;
    Real maximum;
    Real minimum_difference;
    Real start_angle;  // degrees
    Real end_angle;    // degrees; the first angle left out
};

// The unit of the sine tables in the run-time error report.
inline constexpr std::uint16_t error_unit = 3;

// The places of the run-time error report for the sine tables (the group
// after the unit, e.g. "Runtime error 200 at 0003:0004."). They follow the
// steps of the table computation; fixed, the same on every run. The real
// arithmetic fails with Failure::division_by_zero (200),
// Failure::real_overflow (205) or Failure::invalid_real_operation (207: a
// nearest integer beyond 32 bits).
enum class TableStep : std::uint16_t {
    amplitude = 0x0002,    // (maximum - minimum) / 2
    centre = 0x0003,       // (maximum + minimum) / 2
    angle_step = 0x0004,   // (end angle - start angle) / entry count
    value = 0x0061,        // v = sine term + centre
    steps = 0x0062,        // q = nearest integer to v / minimum difference
    table_value = 0x0063,  // r = nearest integer to q x minimum difference
    next_angle = 0x0066,   // angle + step
};

constexpr common::ErrorPlace place_of(TableStep step) { return common::place_of(error_unit, step); }

// What the table writer did: the limit of the computation that the
// parameters broke, if any, and the smallest and largest value of the
// entries it wrote (none for no entries).
struct TableResult {
    std::optional<common::Stop> stop;
    std::optional<common::ValueRange> written;
};

// Writes the table to `sink`. A negative count writes nothing. After the
// eighth field of a line come the line suffix and CR LF; the last line of
// a table whose count is no multiple of 8 ends right after its last field.
// After a broken limit, the text for the entries before it has been
// handed to the sink.
[[nodiscard]] TableResult write_table(TableKind kind, const TableRequest& request, common::TextSink& sink);

}  // namespace sine
