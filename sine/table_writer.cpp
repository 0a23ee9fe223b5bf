// The table writer: the computation with its limits, and the layout.
#include "sine/table_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/decimal.hpp"
#include "common/text_buffer.hpp"

namespace sine {
namespace {

constexpr std::size_t fields_per_line = 8;

// The table is computed a batch of entries at a time, and each batch is
// then put as text: the two loops run faster apart than interleaved.
constexpr std::size_t batch_size = 1024;

// The field width of each size is that of its most negative value: -128,
// -32768 and -2147483648 fill their fields exactly.
constexpr int width_of_most_negative(common::ElementSize size) {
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

// A real for a line on standard error, in as few digits as tell it.
std::string real_text(Real value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.10g", value);
    return text.data();
}

// What broke a limit, in the user's terms: the step and the value.
std::string limit_line(common::Failure failure, TableStep step, Real value, std::int64_t entry) {
    // Entries are counted from 1 here, as a reader counts them.
    const std::string at_entry = "entry " + std::to_string(entry + 1) + ": ";
    const std::string beyond_real = " is beyond the largest real, " + real_text(largest_real);
    const std::string beyond_32_bits = " is beyond 32 bits (-2147483648 to 2147483647)";
    switch (step) {
    case TableStep::amplitude: return "the amplitude, (maximum - minimum) / 2," + beyond_real;
    case TableStep::centre: return "the centre, (maximum + minimum) / 2," + beyond_real;
    case TableStep::angle_step:
        if (failure == common::Failure::division_by_zero)
            return "number of entries 0: division by zero (in the angle step)";
        return "the angle step, (end angle - start angle) / entries," + beyond_real;
    case TableStep::value: return at_entry + "the sine value" + beyond_real;
    case TableStep::steps:
        if (failure == common::Failure::division_by_zero) return at_entry + "minimum difference 0: division by zero";
        if (failure == common::Failure::real_overflow) return at_entry + "value / minimum difference" + beyond_real;
        return at_entry + "value / minimum difference = " + real_text(value) + beyond_32_bits;
    case TableStep::table_value:
        if (failure == common::Failure::real_overflow) return at_entry + "the table value" + beyond_real;
        return at_entry + "the table value " + real_text(value) + beyond_32_bits;
    case TableStep::next_angle: return at_entry + "the next angle" + beyond_real;
    }
    return at_entry + std::string(common::failure_text(failure));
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
            fail(common::Failure::division_by_zero, step, a);
            return 0;
        }
        return within_range(a / b, step);
    }
    std::int32_t nearest(Real value, TableStep step) {
        if (!ok()) return 0;
        auto nearest = nearest_integer(value);
        if (!nearest) fail(common::Failure::invalid_real_operation, step, value);
        return nearest.value_or(0);
    }
    // The entry whose operations follow, for the line of a broken limit.
    void at_entry(std::int64_t entry) { entry_ = entry; }

    bool ok() const { return !stop_.has_value(); }
    const std::optional<common::Stop>& stop() const { return stop_.value(); }

private:
    Real within_range(Real result, TableStep step) {
        if (!ok()) return 0;
        if (std::fabs(result) > largest_real) fail(common::Failure::real_overflow, step, result);
        return ok() ? result : 0;
    }
    void fail(common::Failure failure, TableStep step, Real value) {
        stop_.record({failure, place_of(step), limit_line(failure, step, value, entry_)});
    }

    common::FirstStop stop_;
    std::int64_t entry_ = 0;
};

// The fields of four characters of -999..9999, right-aligned in blanks:
// those of most tables, each put with one store.
constexpr std::int32_t smallest_short_field = -999;
constexpr std::int32_t largest_short_field = 9999;
constexpr auto short_fields = [] {
    std::array<std::array<char, 4>, largest_short_field - smallest_short_field + 1> fields{};
    for (std::int32_t value = smallest_short_field; value <= largest_short_field; ++value) {
        auto& field = fields[static_cast<std::size_t>(value - smallest_short_field)];
        field = {' ', ' ', ' ', ' '};
        std::int32_t magnitude = value < 0 ? -value : value;
        std::size_t at = field.size();
        do {
            field[--at] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        if (value < 0) field[--at] = '-';
    }
    return fields;
}();

// The text of the table, gathered in a block and handed to the sink in
// writes of a block each: the entries one after another in their places
// on their lines (the line prefix or a comma before each field, and after
// the eighth field the line suffix and CR LF), for elements of `Size`.
template <common::ElementSize Size>
class TableText {
public:
    TableText(const common::IncludeFormat& format, common::TextSink& sink)
        : line_head_(format.line_head), line_end_(format.line_end), sink_(sink) {}

    // Puts the text of `values` (a batch at most), the entries that follow
    // those put before.
    void put_entries(std::span<const std::int32_t> values) {
        if (block_.size() - used_ < values.size() * longest_entry) pass_on();
        // The place in the block and on the line are kept in locals: the
        // stores of characters could alias any member.
        char* const block = block_.data();
        char* out = block + used_;
        std::size_t place = place_;
        std::size_t next = 0;
        auto put_one = [&](std::int32_t value) {
            if (place == 0) {
                out = common::put_short_text(out, line_head_);
            } else {
                *out++ = ',';
            }
            out = put_field(out, value);
            if (++place == fields_per_line) {
                out = common::put_short_text(out, line_end_);
                place = 0;
            }
        };
        while (place != 0 && next < values.size()) put_one(values[next++]);
        // Whole lines, without counting places.
        for (; values.size() - next >= fields_per_line; next += fields_per_line) {
            out = common::put_short_text(out, line_head_);
            out = put_field(out, values[next]);
            for (std::size_t i = 1; i < fields_per_line; ++i) {
                *out++ = ',';
                out = put_field(out, values[next + i]);
            }
            out = common::put_short_text(out, line_end_);
        }
        while (next < values.size()) put_one(values[next++]);
        used_ = static_cast<std::size_t>(out - block);
        place_ = place;
    }

    // Hands the text gathered so far to the sink. A refused write (a
    // failure is pending) skips the text only; the computation goes on, so
    // a limit broken later still ends the run.
    void pass_on() {
        if (used_ > 0) sink_.write_text({block_.data(), used_});
        used_ = 0;
    }

private:
    // The text goes out in writes of up to 1 MiB: beyond the buffer of a
    // file, so directly, and few enough to cost little.
    static constexpr std::size_t block_size = 1024 * 1024;
    // The most that one entry adds: prefix, field, suffix and CR LF, with
    // the slack of the stores of four and sixteen.
    static constexpr std::size_t longest_entry = 4 + 16 + 4;
    static_assert(batch_size * longest_entry <= block_size);

    // The field right-aligned in width_of_most_negative(Size) blanks, or longer
    // when the value needs more room (never cut). A field that fits is
    // put with stores only: a row of blanks, then its last four characters
    // from the table of short fields or the digits from the end of the
    // field towards its start.
    static char* put_field(char* out, std::int32_t value) {
        constexpr int width = width_of_most_negative(Size);
        static_assert(width >= 4);
        if (value >= smallest_short_field && value <= largest_short_field) {
            const auto& field = short_fields[static_cast<std::size_t>(value - smallest_short_field)];
            std::memcpy(out, blanks.data(), blanks.size());
            std::memcpy(out + width - field.size(), field.data(), field.size());
            return out + width;
        }
        if (!fits_field(value)) return common::put_decimal_field(out, value, width);
        bool negative = value < 0;
        std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
        std::memcpy(out, blanks.data(), blanks.size());
        char* start = out + width;
        while (magnitude >= 100) {
            start -= 2;
            std::memcpy(start, &common::digit_pairs[(magnitude % 100) * 2], 2);
            magnitude /= 100;
        }
        if (magnitude >= 10) {
            start -= 2;
            std::memcpy(start, &common::digit_pairs[magnitude * 2], 2);
        } else {
            *--start = static_cast<char>('0' + magnitude);
        }
        if (negative) *--start = '-';
        return out + width;
    }

    // Whether the digits and sign of `value` take at most the field width.
    static bool fits_field(std::int32_t value) {
        constexpr int width = width_of_most_negative(Size);
        constexpr std::int64_t largest = power_of_ten(width) - 1;
        constexpr std::int64_t smallest = -(power_of_ten(width - 1) - 1);
        return value >= smallest && value <= largest;
    }

    static constexpr std::int64_t power_of_ten(int exponent) {
        std::int64_t power = 1;
        for (int i = 0; i < exponent; ++i) power *= 10;
        return power;
    }

    static constexpr std::array<char, 16> blanks = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

    common::ShortText line_head_;
    common::ShortText line_end_;
    common::TextSink& sink_;
    std::vector<char> block_ = std::vector<char>(block_size);
    std::size_t used_ = 0;
    std::size_t place_ = 0;
};

// The parts of the computation that are the same for every entry.
struct Wave {
    Real amplitude;
    Real centre;
    Real minimum_difference;
};

// The table value r at `angle` when no limit is near: true when none of
// the tests of the step-by-step computation below can fire, which a
// value within range and two nearest integers within 32 bits decide (a
// minimum difference of 0 gives no finite steps). The values are those
// of the step-by-step computation, operation for operation.
bool table_value_within_limits(const Wave& wave, Real angle, std::int32_t& r) {
    Real v = sine_term(angle, wave.amplitude) + wave.centre;
    Real steps = v / wave.minimum_difference;
    if (!(std::fabs(v) <= largest_real && nearest_fits_32_bits(steps))) return false;
    Real table_value = static_cast<Real>(nearest_within_32_bits(steps)) * wave.minimum_difference;
    if (!nearest_fits_32_bits(table_value)) return false;
    r = nearest_within_32_bits(table_value);
    return true;
}

// The table value r at `angle`, step by step, each limit tested where it
// can break: the first broken one is kept in `real`.
std::int32_t checked_table_value(const Wave& wave, Real angle, Arithmetic& real) {
    Real v = real.add(sine_term(angle, wave.amplitude), wave.centre, TableStep::value);
    std::int32_t q = real.nearest(real.divide(v, wave.minimum_difference, TableStep::steps), TableStep::steps);
    return real.nearest(real.multiply(static_cast<Real>(q), wave.minimum_difference, TableStep::table_value),
                        TableStep::table_value);
}

// Whether the per-entry tests are needed: a test on the operands, once
// per table, that proves none of them can fire (for most tables) or not.
enum class EntryTests { none_can_fire, needed };

// The proof, with a margin of 2^-40 against the rounding of each bound
// (the rounding errors of the entries are below 2^-50 of them), in
// comparisons that fail for NaN:
// - |v| <= |amplitude| + |centre| (the sine is at most 1), within the
//   largest real, and v / minimum difference within 32 bits;
// - the nearest integer q is at most half a step further out, so
//   |q x minimum difference| <= |v| + |minimum difference| / 2, also within
//   32 bits;
// - every angle lies within |start| + count x |step|, and half the
//   largest real leaves more than the rounding of 2^31 additions.
EntryTests entry_tests(const Wave& wave, Real start, Real step, std::int32_t count) {
    constexpr Real margin = 1 + 0x1p-40;
    constexpr Real largest_32_bits = 2147483647.0;
    Real difference = std::fabs(wave.minimum_difference);
    Real largest_v = (std::fabs(wave.amplitude) + std::fabs(wave.centre)) * margin;
    bool values_fit = largest_v <= largest_real && largest_v / difference * margin <= largest_32_bits - 1 &&
                      (largest_v + difference) * margin <= largest_32_bits;
    bool angles_fit = (std::fabs(start) + static_cast<Real>(count) * std::fabs(step)) * margin <= largest_real / 2;
    return values_fit && angles_fit ? EntryTests::none_can_fire : EntryTests::needed;
}

// The entries of the next batch, at most `wanted`, into `values`; it stops
// after the entry whose computation (or the step to the next angle) broke
// a limit, kept in `real`, leaving out an entry whose value broke it.
// Without tests the operations are the same, operation for operation.
template <EntryTests Tests>
std::size_t compute_batch(TableKind kind, const Wave wave, Real step, Arithmetic& real, std::int64_t first_entry,
                          Real& next_angle, std::int32_t& previous_value, std::span<std::int32_t> values) {
    // Locals, not the references, in the loop: the calls of the sine could
    // reach anything that a reference leads to.
    Real angle = next_angle;
    std::int32_t previous = previous_value;
    std::size_t computed = 0;
    while (computed < values.size()) {
        std::int32_t r = 0;
        if constexpr (Tests == EntryTests::none_can_fire) {
            Real v = sine_term(angle, wave.amplitude) + wave.centre;
            std::int32_t q = nearest_within_32_bits(v / wave.minimum_difference);
            r = nearest_within_32_bits(static_cast<Real>(q) * wave.minimum_difference);
        } else if (real.at_entry(first_entry + static_cast<std::int64_t>(computed));
                   !table_value_within_limits(wave, angle, r)) {
            r = checked_table_value(wave, angle, real);
            if (!real.ok()) break;
        }
        std::int32_t output = r;
        if (kind == TableKind::differences) {
            // Two's complement: a difference beyond 32 bits wraps.
            output = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) - static_cast<std::uint32_t>(previous));
            previous = r;
        }
        values[computed++] = output;

        // One addition per entry; the angle is never recomputed from the index.
        if constexpr (Tests == EntryTests::none_can_fire) {
            angle += step;
        } else {
            angle = real.add(angle, step, TableStep::next_angle);
            if (!real.ok()) break;
        }
    }
    next_angle = angle;
    previous_value = previous;
    return computed;
}

// Widens `range` to hold every one of `values`.
void widen(std::optional<common::ValueRange>& range, std::span<const std::int32_t> values) {
    if (values.empty()) return;
    auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
    if (!range) range = common::ValueRange{*smallest, *largest};
    range->smallest = std::min<std::int64_t>(range->smallest, *smallest);
    range->largest = std::max<std::int64_t>(range->largest, *largest);
}

template <common::ElementSize Size, EntryTests Tests>
TableResult write_entries(TableKind kind, const TableRequest& request, const Wave& wave, Real step, Arithmetic& real,
                          common::TextSink& sink) {
    TableText<Size> text(request.format, sink);
    std::array<std::int32_t, batch_size> values;
    std::optional<common::ValueRange> written;
    Real angle = request.start_angle;
    std::int32_t previous = 0;
    std::int64_t left = request.entry_count;
    while (left > 0 && real.ok()) {
        auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(left, batch_size));
        std::size_t computed = compute_batch<Tests>(kind, wave, step, real, request.entry_count - left, angle, previous,
                                                    std::span(values).first(wanted));
        text.put_entries(std::span(values).first(computed));
        widen(written, std::span(values).first(computed));
        left -= static_cast<std::int64_t>(computed);
    }
    // The text of the entries before a broken limit goes out too.
    text.pass_on();
    return {real.stop(), written};
}

template <common::ElementSize Size>
TableResult write_entries(TableKind kind, const TableRequest& request, const Wave& wave, Real step, Arithmetic& real,
                          common::TextSink& sink) {
    if (entry_tests(wave, request.start_angle, step, request.entry_count) == EntryTests::none_can_fire)
        return write_entries<Size, EntryTests::none_can_fire>(kind, request, wave, step, real, sink);
    return write_entries<Size, EntryTests::needed>(kind, request, wave, step, real, sink);
}

}  // namespace

TableResult write_table(TableKind kind, const TableRequest& request, common::TextSink& sink) {
    Arithmetic real;
    Real amplitude =
        real.divide(real.subtract(request.maximum, request.minimum, TableStep::amplitude), 2, TableStep::amplitude);
    Real centre = real.divide(real.add(request.maximum, request.minimum, TableStep::centre), 2, TableStep::centre);
    // The step comes before the count is looked at: a count of 0 divides by zero.
    Real step = real.divide(real.subtract(request.end_angle, request.start_angle, TableStep::angle_step),
                            static_cast<Real>(request.entry_count), TableStep::angle_step);
    if (!real.ok()) return {real.stop(), std::nullopt};

    const Wave wave{amplitude, centre, request.minimum_difference};
    switch (request.format.size) {
        case common::ElementSize::byte:
            return write_entries<common::ElementSize::byte>(kind, request, wave, step, real, sink);
        case common::ElementSize::word:
            return write_entries<common::ElementSize::word>(kind, request, wave, step, real, sink);
        case common::ElementSize::doubleword:
            break;
    }
    return write_entries<common::ElementSize::doubleword>(kind, request, wave, step, real, sink);
}

}  // namespace sine
