// The table writer over an in-memory sink: the worked tables, the layout,
// the computation's edge cases and the broken limits with their places.
#include "sine/table_writer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
    sine::TableRequest request{*common::match_include_command(command), count, minimum, maximum, difference, start, end};
    Status status = status_of(sine::write_table(kind, request, sink).stop);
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

// The text of a table whose every entry has the same field: lines of
// eight fields after the prefix, each closed by the suffix and CR LF, but
// the last line of a count that is no multiple of 8 ends after its field.
std::string constant_table(const std::string& prefix, const std::string& field, const std::string& suffix, int count) {
    std::string text;
    for (int index = 1; index <= count; ++index) {
        text += index % 8 == 1 ? prefix + field : "," + field;
        if (index % 8 == 0) text += suffix + "\r\n";
    }
    return text;
}

struct LongLayoutCase {
    std::string name;
    std::string command;
    std::int32_t count;
    std::string prefix;
    std::string field;  // of the value 5
    std::string suffix;
};

void PrintTo(const LongLayoutCase& row, std::ostream* out) { *out << row.name; }

class LongLayout : public ::testing::TestWithParam<LongLayoutCase> {};

// The counts around whole lines, around the 1024 entries that the writer
// computes at a time, and beyond one write of 1 MiB of text.
TEST_P(LongLayout, PutsEightFieldsOnEveryLine) {
    const LongLayoutCase& row = GetParam();
    expect_table(wavetab(row.command, row.count, 5, 5, 1, 0, 360),
                 constant_table(row.prefix, row.field, row.suffix, row.count));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, LongLayout,
    ::testing::Values(LongLayoutCase{"seven_bytes", "-ab", 7, "\tdb\t", "   5", ""},
                      LongLayoutCase{"fifteen_bytes", "-ab", 15, "\tdb\t", "   5", ""},
                      LongLayoutCase{"sixteen_bytes", "-ab", 16, "\tdb\t", "   5", ""},
                      LongLayoutCase{"seventeen_bytes", "-ab", 17, "\tdb\t", "   5", ""},
                      LongLayoutCase{"1023_words_in_pascal", "-pw", 1023, "  ", "     5", ","},
                      LongLayoutCase{"1024_words_in_pascal", "-pw", 1024, "  ", "     5", ","},
                      LongLayoutCase{"1025_doublewords_in_pascal", "-pd", 1025, "  ", "          5", ","},
                      LongLayoutCase{"2047_doublewords", "-ad", 2047, "\tdd\t", "          5", ""},
                      LongLayoutCase{"2049_doublewords", "-ad", 2049, "\tdd\t", "          5", ""},
                      LongLayoutCase{"100001_doublewords_in_pascal_beyond_1_MiB", "-pd", 100001, "  ", "          5",
                                     ","}),
    [](const auto& info) { return info.param.name; });

struct FieldCase {
    std::string name;
    std::string command;
    double value;
    std::string field;
};

void PrintTo(const FieldCase& row, std::ostream* out) { *out << row.name; }

class Field : public ::testing::TestWithParam<FieldCase> {};

// Two entries of the value (minimum = maximum), so that a comma follows
// the first field: fields right-aligned in their width, never cut.
TEST_P(Field, IsRightAlignedAndNeverCut) {
    const FieldCase& row = GetParam();
    std::string prefix = row.command[1] == 'a' ? std::string("\td") + row.command[2] + "\t" : "  ";
    expect_table(wavetab(row.command, 2, row.value, row.value, 1, 0, 0), prefix + row.field + "," + row.field);
}

INSTANTIATE_TEST_SUITE_P(Widths, Field,
                         ::testing::Values(FieldCase{"byte_9999", "-ab", 9999, "9999"},
                                           FieldCase{"byte_10000", "-ab", 10000, "10000"},
                                           FieldCase{"byte_minus_999", "-ab", -999, "-999"},
                                           FieldCase{"byte_minus_1000", "-pb", -1000, "-1000"},
                                           FieldCase{"byte_0", "-ab", 0, "   0"},
                                           FieldCase{"word_minus_1000", "-aw", -1000, " -1000"},
                                           FieldCase{"word_10000", "-pw", 10000, " 10000"},
                                           FieldCase{"word_999999", "-aw", 999999, "999999"},
                                           FieldCase{"word_1000000", "-aw", 1000000, "1000000"},
                                           FieldCase{"word_minus_99999", "-aw", -99999, "-99999"},
                                           FieldCase{"word_minus_100000", "-aw", -100000, "-100000"},
                                           FieldCase{"doubleword_minus_999", "-ad", -999, "       -999"},
                                           FieldCase{"doubleword_minus_1000", "-ad", -1000, "      -1000"},
                                           FieldCase{"doubleword_10000", "-pd", 10000, "      10000"},
                                           FieldCase{"doubleword_largest", "-ad", 2147483647, " 2147483647"},
                                           FieldCase{"doubleword_most_negative", "-pd", -2147483648.0,
                                                     "-2147483648"}),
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

TEST(TableWriter, WritesValuesAtTheEdgeOf32Bits) {
    // At 0, 90, 180 and 270 degrees the sine is exactly 0, 1, 0 and -1.
    expect_table(wavetab("-ad", 4, -2147483000, 2147483000, 1, 0, 360),
                 "\tdd\t          0, 2147483000,          0,-2147483000");
    expect_table(wavetab("-ad", 4, -2147483647, 2147483647, 1, 0, 360),
                 "\tdd\t          0, 2147483647,          0,-2147483647");
    expect_table(wavetab("-ad", 4, -2147483647.4, 2147483647.4, 1, 0, 360),
                 "\tdd\t          0, 2147483647,          0,-2147483647");
    // 2147483647 steps of 0.5 are 1073741823.5, written away from zero.
    expect_table(wavetab("-ad", 4, -1073741823.5, 1073741823.5, 0.5, 0, 360),
                 "\tdd\t          0, 1073741824,          0,-1073741824");
}

// The integers of a table's text, in their order.
std::vector<std::int64_t> numbers(const std::string& text) {
    std::vector<std::int64_t> found;
    const char* at = text.c_str();
    while (*(at += std::strcspn(at, "-0123456789")) != '\0') {
        char* end = nullptr;
        found.push_back(std::strtoll(at, &end, 10));
        at = end;
    }
    return found;
}

TEST(TableWriter, DifferencesAddUpToTheValuesOverALongTable) {
    // 3000 entries: the difference carries over from each 1024 to the next.
    Table values = wavetab("-pd", 3000, -1e9, 1.2e9, 3, 7, 727);
    Table differences = wavestep("-pd", 3000, -1e9, 1.2e9, 3, 7, 727);
    ASSERT_EQ(values.status.failure, 0);
    ASSERT_EQ(differences.status.failure, 0);
    std::vector<std::int64_t> value = numbers(values.text), difference = numbers(differences.text);
    ASSERT_EQ(value.size(), 3000u);
    ASSERT_EQ(difference.size(), 3000u);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        sum += difference[i];
        ASSERT_EQ(sum, value[i]) << "entry " << i + 1;
    }
}

TEST(TableWriter, StopsInTheMiddleOfALongTableAfterTheEntriesBeforeIt) {
    // Steps of 1/64 degree from 0, exact in base 2: 2.2e9 x sin(77.453125
    // degrees) = 2147460933.6 fits 32 bits; 2.2e9 x sin(77.46875 degrees),
    // at the 4959th entry, does not. The entries before it are those of
    // the table of 4958 entries that ends there, with the same step.
    for (TableKind kind : {TableKind::values, TableKind::differences}) {
        Table broken = write(kind, "-pd", 8192, -2.2e9, 2.2e9, 1, 0, 128);
        Table before = write(kind, "-pd", 4958, -2.2e9, 2.2e9, 1, 0, 77.46875);
        EXPECT_EQ(broken.status.failure, 207);
        EXPECT_EQ(broken.status.step, TableStep::steps);
        EXPECT_EQ(before.status.failure, 0);
        EXPECT_EQ(numbers(before.text).size(), 4958u);
        EXPECT_EQ(broken.text, before.text);
    }
    EXPECT_TRUE(wavetab("-pd", 4958, -2.2e9, 2.2e9, 1, 0, 77.46875).text.ends_with(", 2147460934"));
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
                  TableStep::table_value, ""},
        // 18 steps of a 18th of the largest real add up to more than it:
        // the angle after the last entry breaks the limit, all entries written.
        LimitCase{"next_angle_beyond_the_largest_real_after_the_last_entry",
                  wavetab("-ab", 18, 5, 5, 1, 0, sine::largest_real), 205, TableStep::next_angle,
                  "\tdb\t   5,   5,   5,   5,   5,   5,   5,   5\r\n"
                  "\tdb\t   5,   5,   5,   5,   5,   5,   5,   5\r\n"
                  "\tdb\t   5,   5"},
        LimitCase{"next_angle_beyond_the_largest_real_in_differences",
                  wavestep("-ab", 4, 5, 5, 1, 1e38, sine::largest_real), 205, TableStep::next_angle,
                  "\tdb\t   5,   0,   0,   0"}),
    [](const auto& info) { return info.param.name; });

TEST(TableWriter, GoesOnComputingWhileTheSinkRefuses) {
    // Nothing reaches a refusing sink, but the broken limit at the second
    // entry is still found.
    MemorySink sink;
    sink.refuse = true;
    sine::TableRequest request{*common::match_include_command("-ad"), 8, -4e9, 4e9, 1, 0, 360};
    Status status = status_of(sine::write_table(TableKind::values, request, sink).stop);
    EXPECT_EQ(status.failure, 207);
    EXPECT_EQ(status.step, TableStep::steps);
    EXPECT_EQ(sink.text, "");
}

}  // namespace
