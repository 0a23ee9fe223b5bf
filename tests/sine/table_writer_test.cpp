// The table writer over an in-memory sink: the worked tables, the layout,
// the computation's edge cases and the broken limits with their places.
#include "sine/table_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/tool_test.hpp"

namespace {

using sine::TableKind;
using sine::TableStep;

class MemorySink : public common::TextSink {
public:
    bool write_text(std::string_view text) override {
        if (refuse) return false;
        this->text += text;
        return true;
    }
    std::string text;
    bool refuse = false;  // as while a file failure is pending
};

// The broken limit as the run-time error report shows it: 0 for none.
struct Status {
    std::uint16_t failure = 0;
    TableStep step{};
};

Status status_of(const std::optional<common::Stop>& stop) {
    if (!stop) return {};
    EXPECT_EQ(stop->place.unit, 3);
    return {dos::number_of(stop->failure), static_cast<TableStep>(stop->place.step)};
}

struct Table {
    Status status;
    std::string text;
};

Table write(TableKind kind, std::string_view command, std::int32_t count, double minimum, double maximum,
            double difference, double start, double end) {
    MemorySink sink;
    sine::TableRequest request{common::match_include_command(command), count, minimum, maximum, difference, start, end};
    Status status = status_of(sine::write_table(kind, request, sink));
    return {status, sink.text};
}

Table wavetab(std::string_view command, std::int32_t count, double minimum, double maximum, double difference,
              double start, double end) {
    return write(TableKind::values, command, count, minimum, maximum, difference, start, end);
}

Table wavestep(std::string_view command, std::int32_t count, double minimum, double maximum, double difference,
               double start, double end) {
    return write(TableKind::differences, command, count, minimum, maximum, difference, start, end);
}

void expect_table(const Table& table, const std::string& text) {
    EXPECT_EQ(table.status.failure, 0);
    EXPECT_EQ(tool_test::escaped(table.text), tool_test::escaped(text));
}

TEST(TableWriter, WritesTheWorkedTables) {
    expect_table(wavetab("-ab", 8, 0, 255, 1, 0, 360), "\tdb\t 128, 218, 255, 218, 128,  37,   0,  37\r\n");
    expect_table(wavetab("-pb", 8, 0, 255, 1, 0, 360), "   128, 218, 255, 218, 128,  37,   0,  37,\r\n");
    expect_table(wavestep("-ab", 8, 0, 255, 1, 0, 360), "\tdb\t 128,  90,  37, -37, -90, -91, -37,  37\r\n");
    expect_table(wavetab("-ab", 4, -128, 127, 1, 0, 360), "\tdb\t  -1, 127,  -1,-128");
    // v = 217.66 at 45 degrees: 54 steps of 4.
    expect_table(wavetab("-ab", 8, 0, 255, 4, 0, 360), "\tdb\t 128, 216, 256, 216, 128,  36,   0,  36\r\n");
}

struct LayoutCase {
    std::string name;
    std::string command;
    std::int32_t count;
    std::string text;
};

void PrintTo(const LayoutCase& row, std::ostream* out) { *out << row.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// Every entry is 5 (minimum = maximum), so only the layout varies.
TEST_P(Layout, PutsEightFieldsOnALine) {
    const LayoutCase& row = GetParam();
    expect_table(wavetab(row.command, row.count, 5, 5, 1, 0, 360), row.text);
}

INSTANTIATE_TEST_SUITE_P(Counts, Layout,
                         ::testing::Values(LayoutCase{"one_entry_has_no_line_end", "-ab", 1, "\tdb\t   5"},
                                           LayoutCase{"eight_entries_end_their_line", "-ab", 8,
                                                      "\tdb\t   5,   5,   5,   5,   5,   5,   5,   5\r\n"},
                                           LayoutCase{"nine_entries_leave_one_field_open", "-ab", 9,
                                                      "\tdb\t   5,   5,   5,   5,   5,   5,   5,   5\r\n\tdb\t   5"},
                                           LayoutCase{"sixteen_words_in_pascal_end_both_lines_with_comma", "-pw", 16,
                                                      "       5,     5,     5,     5,     5,     5,     5,     5,\r\n"
                                                      "       5,     5,     5,     5,     5,     5,     5,     5,\r\n"},
                                           LayoutCase{"pascal_partial_line_has_no_comma", "-pb", 9,
                                                      "     5,   5,   5,   5,   5,   5,   5,   5,\r\n     5"},
                                           LayoutCase{"words_in_assembly", "-aw", 2, "\tdw\t     5,     5"},
                                           LayoutCase{"doublewords_in_assembly", "-ad", 3,
                                                      "\tdd\t          5,          5,          5"},
                                           LayoutCase{"doublewords_in_pascal", "-pd", 2, "            5,          5"},
                                           LayoutCase{"no_entries_for_a_negative_count", "-ab", -3, ""}),
                         [](const auto& info) { return info.param.name; });

TEST(TableWriter, WritesValuesBeyondTheElementSizeInFull) {
    expect_table(wavetab("-ab", 4, 0, 1000, 1, 0, 360), "\tdb\t 500,1000, 500,   0");
    expect_table(wavetab("-ab", 4, 0, 20000, 1, 0, 360), "\tdb\t10000,20000,10000,   0");
    expect_table(wavetab("-aw", 2, -32768, -32768, 1, 0, 360), "\tdw\t-32768,-32768");
    expect_table(wavetab("-ad", 1, -2147483648.0, -2147483648.0, 1, 0, 0), "\tdd\t-2147483648");
}

TEST(TableWriter, FollowsTheAngleWhereverItRuns) {
    // Start equal to end: step 0, every entry at the start angle.
    expect_table(wavetab("-ab", 3, 0, 255, 1, 90, 90), "\tdb\t 255, 255, 255");
    expect_table(wavestep("-ab", 3, 0, 255, 1, 90, 90), "\tdb\t 255,   0,   0");
    // End below start: 360, 270, 180, 90.
    expect_table(wavetab("-ab", 4, 0, 255, 1, 360, 0), "\tdb\t 128,   0, 128, 255");
    // Minimum above maximum: the wave falls first.
    expect_table(wavetab("-ab", 4, 255, 0, 1, 0, 360), "\tdb\t 128,   0, 128, 255");
}

TEST(TableWriter, QuantisesToTheMinimumDifference) {
    // 1.3 / 0.5 = 2.6 steps, 3 steps of 0.5 = 1.5, written as 2.
    expect_table(wavetab("-ab", 1, 1.3, 1.3, 0.5, 0, 0), "\tdb\t   2");
    EXPECT_EQ(wavetab("-aw", 21, -1000, 1000, -7, 3, 333).text, wavetab("-aw", 21, -1000, 1000, 7, 3, 333).text);
    EXPECT_EQ(wavetab("-aw", 21, -1000, 1000, -1, 3, 333).text, wavetab("-aw", 21, -1000, 1000, 1, 3, 333).text);
}

TEST(TableWriter, SamplesAWholeTurnWithoutItsEnd) {
    // 256 entries over 0..360: step 1.40625, exact in base 2.
    Table table = wavetab("-pb", 256, -128, 127, 1, 0, 360);
    ASSERT_EQ(table.status.failure, 0);
    ASSERT_EQ(table.text.size(), 32u * (2 + 8 * 5 + 2));
    auto field = [&](int index) {  // 1-based: 2 blanks and 8 fields of 4 and their commas per line
        int line = (index - 1) / 8, place = (index - 1) % 8;
        return table.text.substr(static_cast<std::size_t>(line * 44 + 2 + place * 5), 4);
    };
    EXPECT_EQ(field(1), "  -1");    // 0 degrees: the centre -0.5
    EXPECT_EQ(field(129), "  -1");  // exactly 180 degrees
    EXPECT_EQ(field(65), " 127");   // 90 degrees
    EXPECT_EQ(field(193), "-128");  // 270 degrees
    // 358.59375 degrees: 127.5 x -0.0245412285 - 0.5 = -3.63.
    EXPECT_EQ(field(256), "  -4");
}

TEST(TableWriter, WrapsDifferencesBeyond32Bits) {
    // -2000000000 at -90 degrees, then 2000000000 at 90: the difference
    // 4000000000 wraps to 4000000000 - 2^32.
    expect_table(wavestep("-ad", 2, -2e9, 2e9, 1, -90, 270), "\tdd\t-2000000000, -294967296");
}

struct LimitCase {
    std::string name;
    Table table;
    std::uint16_t failure;
    TableStep step;
    std::string text;  // what was written before the broken limit
};

void PrintTo(const LimitCase& row, std::ostream* out) { *out << row.name; }

class BrokenLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(BrokenLimit, StopsWithTheFailureAndItsPlace) {
    const LimitCase& row = GetParam();
    EXPECT_EQ(row.table.status.failure, row.failure);
    EXPECT_EQ(row.table.status.step, row.step);
    EXPECT_EQ(tool_test::escaped(row.table.text), tool_test::escaped(row.text));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, BrokenLimit,
    ::testing::Values(
        LimitCase{"no_entries", wavetab("-ab", 0, 0, 255, 1, 0, 360), 200, TableStep::angle_step, ""},
        LimitCase{"no_entries_even_with_equal_angles", wavetab("-ab", 0, 0, 255, 1, 0, 0), 200, TableStep::angle_step,
                  ""},
        LimitCase{"minimum_difference_zero", wavetab("-ab", 3, 0, 255, 0, 0, 360), 200, TableStep::steps, ""},
        LimitCase{"minimum_difference_zero_without_entries", wavetab("-ab", -1, 0, 255, 0, 0, 360), 0, TableStep{},
                  ""},
        LimitCase{"steps_beyond_32_bits_at_the_second_entry", wavetab("-ad", 8, -4e9, 4e9, 1, 0, 360), 207,
                  TableStep::steps, "\tdd\t          0"},
        LimitCase{"table_value_beyond_32_bits", wavestep("-ad", 8, 3e9, 3e9, 1e9, 0, 360), 207, TableStep::table_value,
                  ""},
        // 2.2e9 x sin(70 degrees) fits 32 bits, 2.2e9 x sin(80 degrees) does not.
        LimitCase{"steps_beyond_32_bits_at_the_ninth_entry", wavetab("-pd", 9, -2.2e9, 2.2e9, 1, 0, 90), 207,
                  TableStep::steps,
                  "            0,  382025991,  752444315, 1100000000, 1414132741, 1685297775, 1905255888,"
                  " 2067323766,\r\n"},
        LimitCase{"amplitude_beyond_the_largest_real", wavetab("-ab", 1, -1.7e38, 1.7e38, 1, 0, 0), 205,
                  TableStep::amplitude, ""},
        LimitCase{"centre_beyond_the_largest_real", wavetab("-ab", 1, 1.7e38, 1.7e38, 1, 0, 0), 205, TableStep::centre,
                  ""},
        LimitCase{"angle_range_beyond_the_largest_real", wavetab("-ab", 1, 0, 0, 1, -1.7e38, 1.7e38), 205,
                  TableStep::angle_step, ""},
        LimitCase{"steps_beyond_the_largest_real", wavetab("-ab", 1, 0, 1e38, 0.1, 90, 90), 205, TableStep::steps, ""},
        LimitCase{"table_value_beyond_the_largest_real", wavetab("-ab", 1, 0, 1.6e38, 1e38, 90, 90), 205,
                  TableStep::table_value, ""}),
    [](const auto& info) { return info.param.name; });

TEST(TableWriter, GoesOnComputingWhileTheSinkRefuses) {
    // Nothing reaches a refusing sink, but the broken limit at the second
    // entry is still found.
    MemorySink sink;
    sink.refuse = true;
    sine::TableRequest request{common::match_include_command("-ad"), 8, -4e9, 4e9, 1, 0, 360};
    Status status = status_of(sine::write_table(TableKind::values, request, sink));
    EXPECT_EQ(status.failure, 207);
    EXPECT_EQ(status.step, TableStep::steps);
    EXPECT_EQ(sink.text, "");
}

}  // namespace
