// The tables as their users take them: nasm assembles the assembly-style
// files and Free Pascal compiles the Turbo Pascal-style ones as typed
// constants. The values that come back are checked against the table
// computed here on its own, in long double.
#include "tests/support/consumers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tool_test.hpp"

namespace {

constexpr int entries = 20;         // two full lines and a part line
// With 20 entries over 360 degrees the angles run 10, 28, 46 and so on to 352; the end angle
// itself is not an entry. Around the half turn they are 172 and 190.
constexpr double start_angle = 10;  // 18 degrees apart, never a multiple of 180
constexpr double end_angle = 370;

// The program and differences must agree: differences is true for the program that writes steps
// between values. In command, the second character chooses the assembler or the Pascal route and
// the third the element size.
struct ConsumerCase {
    std::string name;
    std::string program;
    bool differences;
    std::string command;
    double minimum;
    double maximum;
    double difference;
};

void PrintTo(const ConsumerCase& row, std::ostream* out) { *out << row.name; }

// The table by its definition, without the programs' code.
std::vector<long long> expected_table(const ConsumerCase& row) {
    const long double pi = 3.141592653589793238462643383279502884L;
    // The cast comes before the subtraction, so the difference and its half are formed in long
    // double and not first rounded to a double.
    long double amplitude = (static_cast<long double>(row.maximum) - row.minimum) / 2;
    long double centre = (static_cast<long double>(row.maximum) + row.minimum) / 2;
    std::vector<long long> values;
    long long previous = 0;
    for (int i = 0; i < entries; ++i) {
        // The multiplication by i is done before the division, which keeps the angles whole
        // numbers: i = 3 gives 10 + 1080 / 20 = 64.
        long double angle = start_angle + i * (end_angle - start_angle) / entries;
        long double steps = (amplitude * std::sin(angle / 180 * pi) + centre) / row.difference;
        // Far from a half, so that any rounding of the sine gives the same value.
        EXPECT_GT(std::fabs(steps - std::floor(steps) - 0.5L), 1e-6L) << row.name << " entry " << i + 1;
        // The value is rounded twice: to a whole number of steps, then back to an integer after
        // the multiplication. For -30000 to 30000 in steps of 3, the first entry is 5209.4 / 3 =
        // 1736.48, so 1736 steps and 5208.
        long long r = std::llround(std::llround(steps) * static_cast<long double>(row.difference));
        // Because previous starts at 0, the first difference is the first value itself, and adding
        // the differences up restores the table. It must therefore keep r, not the number pushed.
        values.push_back(row.differences ? r - previous : r);
        previous = r;
    }
    return values;
}

// The character after the family letter gives the size: "-aw" has w at index 2 and means 2 bytes.
// Whatever is neither b nor w counts as a doubleword.
int element_bytes(const std::string& command) { return command[2] == 'b' ? 1 : command[2] == 'w' ? 2 : 4; }

// Rebuilds signed numbers from the assembled bytes, lowest byte first. Only complete elements are
// taken; bytes left at the end that do not fill one are not returned.
std::vector<long long> little_endian_values(const std::string& bytes, int size) {
    std::vector<long long> values;
    for (std::size_t at = 0; at + static_cast<std::size_t>(size) <= bytes.size();
         at += static_cast<std::size_t>(size)) {
        unsigned long long value = 0;
        // The inner cast to unsigned char matters where char is signed: the byte 0x9C would
        // otherwise widen to a negative number and set the bits above its own eight.
        for (int i = 0; i < size; ++i)
            value |= static_cast<unsigned long long>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        // Half the range of the type tells the sign. For one byte it is 128: 0x9C is 156, so it
        // becomes 156 - 256 = -100. The 1LL keeps the shift by 31 for doublewords within 64 bits.
        long long half = 1LL << (8 * size - 1);
        values.push_back(static_cast<long long>(value) >= half ? static_cast<long long>(value) - 2 * half
                                                               : static_cast<long long>(value));
    }
    return values;
}

// The table is compiled into a typed constant array whose values the little program prints one to
// a line. Free Pascal wants as many values as the array has elements, so a missing or extra entry
// already stops the compilation.
std::vector<long long> pascal_values(const std::filesystem::path& dir, const std::string& command) {
    const char* type = command[2] == 'b' ? "shortint" : command[2] == 'w' ? "smallint" : "longint";
    std::string source = "program consumer;\nconst table: array[1.." + std::to_string(entries) + "] of " + type +
                         " = (\n{$I t.inc}\n);\nvar i: integer;\nbegin\n  for i := 1 to " + std::to_string(entries) +
                         " do writeln(table[i]);\nend.\n";
    std::istringstream output(tool_test::run_pascal(dir, source));
    std::vector<long long> values;
    // Reading ends at the end of the output or at the first text that is no number; a short list
    // then fails the comparison in the test.
    for (long long value; output >> value;) values.push_back(value);
    return values;
}

class Consumer : public ::testing::TestWithParam<ConsumerCase> {};

TEST_P(Consumer, GetsBackTheTable) {
    const ConsumerCase& row = GetParam();
    tool_test::ScratchDir dir;
    // Seventeen significant digits are enough to bring any double back unchanged from its text, so
    // the program gets the same limits as expected_table.
    auto number = [](double value) {
        std::ostringstream text;
        text.precision(17);
        text << value;
        return text.str();
    };
    tool_test::ToolCase run{row.name,
                            {row.command, "t.inc", std::to_string(entries), number(row.minimum), number(row.maximum),
                             number(row.difference), number(start_angle), number(end_angle)},
                            "",
                            "",
                            0};
    // An assertion, since the assembler and the compiler below both read the t.inc that this run
    // leaves in the scratch directory.
    ASSERT_TRUE(tool_test::matches(run, tool_test::run_tool(row.program, run, dir.path())));

    std::vector<long long> got =
        row.command[1] == 'a'
            ? little_endian_values(tool_test::assemble(dir.path(), "%include \"t.inc\"\n"), element_bytes(row.command))
            : pascal_values(dir.path(), row.command);
    EXPECT_EQ(got, expected_table(row));
}

// The ranges fit signed types, because both ways of reading back give signed values. The
// differences fit as well: 18 degrees apart, two values of the 2e9 wave lie less than 630 million
// from each other.
INSTANTIATE_TEST_SUITE_P(IncludeCommands, Consumer,
                         ::testing::Values(ConsumerCase{"bytes_nasm", WAVETAB, false, "-ab", -100, 100, 1},
                                           ConsumerCase{"words_nasm", WAVETAB, false, "-aw", -30000, 30000, 3},
                                           ConsumerCase{"doublewords_nasm", WAVETAB, false, "-ad", -2e9, 2e9, 7},
                                           ConsumerCase{"bytes_pascal", WAVETAB, false, "-pb", -100, 100, 1},
                                           ConsumerCase{"words_pascal", WAVETAB, false, "-pw", -30000, 30000, 3},
                                           ConsumerCase{"doublewords_pascal", WAVETAB, false, "-pd", -2e9, 2e9, 7},
                                           ConsumerCase{"differences_bytes_nasm", WAVESTEP, true, "-ab", -100, 100, 1},
                                           ConsumerCase{"differences_doublewords_pascal", WAVESTEP, true, "-pd", -2e9,
                                                        2e9, 7}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
