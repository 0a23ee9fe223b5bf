// The table writer: the computation with its limits, and the layout.
#include "sine/table_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "common/decimal.hpp"
#include "common/text_buffer.hpp"

namespace sine {
namespace {

constexpr int fields_per_line = 8;

// The field width of each size is that of its most negative value: -128,
// -32768 and -2147483648 fill their fields exactly.
int width_of_most_negative(common::ElementSize size) {
    switch (size) {
        case common::ElementSize::byte:
            return 4;
        case common::ElementSize::word:
            return 6;
        case common::ElementSize::doubleword:
            break;
    }
    return 11;
}

// Real operations that keep to the limits of the 40-bit real. The first
// broken limit is kept with its step; every operation after it gives 0
// without looking, so the caller tests once per group of operations.
class Arithmetic {
public:
    Real add(Real a, Real b, TableStep step) { return within_range(a + b, step); }
    Real subtract(Real a, Real b, TableStep step) { return within_range(a - b, step); }
    Real multiply(Real a, Real b, TableStep step) { return within_range(a * b, step); }
    Real divide(Real a, Real b, TableStep step) {
        if (b == 0) {
            fail(dos::Failure::division_by_zero, step);
            return 0;
        }
        return within_range(a / b, step);
    }
    std::int32_t nearest(Real value, TableStep step) {
        if (!ok()) return 0;
        auto nearest = nearest_integer(value);
        if (!nearest) fail(dos::Failure::invalid_real_operation, step);
        return nearest.value_or(0);
    }

    bool ok() const { return !stop_; }
    const std::optional<common::Stop>& stop() const { return stop_; }

private:
    Real within_range(Real result, TableStep step) {
        if (!ok()) return 0;
        if (std::fabs(result) > largest_real) fail(dos::Failure::real_overflow, step);
        return ok() ? result : 0;
    }
    void fail(dos::Failure failure, TableStep step) {
        if (ok()) stop_ = common::Stop{failure, place_of(step)};
    }

    std::optional<common::Stop> stop_;
};

// The text of one entry in its place on its line: the line prefix or a
// comma before the field, and after the eighth field the line suffix and
// CR LF.
class Layout {
public:
    explicit Layout(common::IncludeCode code)
        : format_(common::decode_include_command(code)), width_(width_of_most_negative(format_.size)) {}

    void write_entry(std::int64_t index, std::int32_t value, common::TextSink& sink) const {
        std::array<char, 64> text;
        int place = static_cast<int>((index - 1) % fields_per_line);
        char* out = common::put_text(text.data(), place == 0 ? format_.line_prefix : std::string_view(","));
        out = common::put_decimal_field(out, value, width_);
        if (place == fields_per_line - 1) {
            out = common::put_text(out, format_.line_suffix);
            out = common::put_text(out, "\r\n");
        }
        // A refused write (a failure is pending) skips the text only; the
        // computation goes on, so a limit broken later still ends the run.
        sink.write_text({text.data(), static_cast<std::size_t>(out - text.data())});
    }

private:
    common::IncludeFormat format_;
    int width_;
};

}  // namespace

std::optional<common::Stop> write_table(TableKind kind, const TableRequest& request, common::TextSink& sink) {
    const Layout layout(request.code);
    Arithmetic real;
    Real amplitude =
        real.divide(real.subtract(request.maximum, request.minimum, TableStep::amplitude), 2, TableStep::amplitude);
    Real centre = real.divide(real.add(request.maximum, request.minimum, TableStep::centre), 2, TableStep::centre);
    // The step comes before the count is looked at: a count of 0 divides by zero.
    Real step = real.divide(real.subtract(request.end_angle, request.start_angle, TableStep::angle_step),
                            static_cast<Real>(request.entry_count), TableStep::angle_step);
    if (!real.ok()) return real.stop();

    Real angle = request.start_angle;
    std::int32_t previous = 0;
    for (std::int64_t index = 1; index <= request.entry_count; ++index) {
        Real v = real.add(sine_term(angle, amplitude), centre, TableStep::value);
        std::int32_t q = real.nearest(real.divide(v, request.minimum_difference, TableStep::steps), TableStep::steps);
        std::int32_t r =
            real.nearest(real.multiply(static_cast<Real>(q), request.minimum_difference, TableStep::table_value),
                         TableStep::table_value);
        if (!real.ok()) return real.stop();

        std::int32_t output = r;
        if (kind == TableKind::differences) {
            // Two's complement: a difference beyond 32 bits wraps.
            output = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) - static_cast<std::uint32_t>(previous));
            previous = r;
        }
        layout.write_entry(index, output, sink);

        // One addition per entry; the angle is never recomputed from the index.
        angle = real.add(angle, step, TableStep::next_angle);
        if (!real.ok()) return real.stop();
    }
    return real.stop();
}

}  // namespace sine
