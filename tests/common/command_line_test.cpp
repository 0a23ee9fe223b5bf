// The command tail split into parameters, and the integer parameter.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/command_line.hpp"

namespace {

using common::Parameters;
using common::parse_integer;

// Parameters are numbered from 1, so the loop runs up to and including count(). Each text is
// copied into a std::string, so the result does not depend on the tail after the return.
std::vector<std::string> split(std::string_view tail) {
    Parameters parameters(tail);
    std::vector<std::string> texts;
    for (int n = 1; n <= parameters.count(); ++n) texts.emplace_back(parameters[n]);
    return texts;
}

// Every byte from 00h to 20h separates and a run of them counts once, so leading and trailing
// separators make no empty parameters.
TEST(Parameters, SplitAtEveryCharacterUpToBlank) {
    struct Row {
        const char* name;
        std::string tail;
        std::vector<std::string> expected;
    };
    // The control character row is written as three adjacent literals because a hex escape takes
    // every hex digit that follows: "\x01b" would be one escape, not 01h and the letter b.
    const Row rows[] = {
        {"empty tail", "", {}},
        {"blanks only", "   ", {}},
        {"blank separates, runs of them count once", " -ab  x.bin   y.inc ", {"-ab", "x.bin", "y.inc"}},
        {"TAB separates like a blank", "-ab\tx.bin", {"-ab", "x.bin"}},
        {"other control characters separate", std::string("a\x01" "b\x1F" "c"), {"a", "b", "c"}},
        {"quotes are ordinary characters", "\"my file.bin\" out", {"\"my", "file.bin\"", "out"}},
        {"bytes above 7Fh belong to parameters", "\xB3x\x80", {"\xB3x\x80"}},
    };
    for (const Row& row : rows) EXPECT_EQ(split(row.tail), row.expected) << row.name;
}

// Reading an index outside 1 to count() gives empty text, so a caller may ask for a missing
// parameter without testing the count first.
TEST(Parameters, BeyondTheCountIsEmpty) {
    Parameters parameters("one two");
    EXPECT_EQ(parameters.count(), 2);
    EXPECT_EQ(parameters[3], "");
    EXPECT_EQ(parameters[0], "");
}

TEST(IntegerParameter, ValidAndInvalidTexts) {
    struct Row {
        const char* text;
        std::optional<std::int32_t> expected;
    };
    // Decimal texts must fit the signed range, but hexadecimal ones need only fit 32 bits and are
    // taken as a bit pattern: $FFFFFFFF is -1, while $100000000 needs a 33rd bit and fails. The
    // sign stands before the $, and negating $80000000 wraps to the same value.
    const Row rows[] = {
        {"0", 0},
        {"+8", 8},
        {"-8", -8},
        {"007", 7},                  // leading zeros are digits like any other
        {"2147483647", 2147483647},  // the ends of the 32-bit range
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$10", 16},
        {"$ff", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},  // two's complement
        {"$80000000", INT32_MIN},
        {"-$80000000", INT32_MIN},
        {"$000000001", 1},  // leading zeros are not significant digits
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"-$", std::nullopt},
        {"10.0", std::nullopt},
        {"1e3", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"5-", std::nullopt},
        {"$-5", std::nullopt},
        {"$G", std::nullopt},
        {"12a", std::nullopt},
    };
    // The quotes make the empty text visible in a failure message.
    for (const Row& row : rows) EXPECT_EQ(parse_integer(row.text), row.expected) << '"' << row.text << '"';
}

// The options before the DOS parameters: --yes any number of times, then
// --help or --version alone; another first word beginning with "--" is
// refused; anything after the first DOS parameter is a DOS parameter.
TEST(CommandLine, OptionsComeBeforeTheDosParameters) {
    struct Row {
        const char* tail;
        bool yes, help, version;
        const char* unknown;
        std::vector<std::string> parameters;
    };
    // "Alone" means that nothing follows: --yes --help sets both flags, but in --help a both words
    // become parameters. Matching is case-sensitive, so --HELP is unknown, and a --yes before it
    // stays set. A refused word leaves no parameters, even when more words follow it.
    const Row rows[] = {
        {"-ab a b", false, false, false, "", {"-ab", "a", "b"}},
        {"--yes -ab a b", true, false, false, "", {"-ab", "a", "b"}},
        {"--yes --yes a b", true, false, false, "", {"a", "b"}},
        {"-ab --yes b", false, false, false, "", {"-ab", "--yes", "b"}},
        {"--help", false, true, false, "", {}},
        {"--yes --help", true, true, false, "", {}},
        {"--version", false, false, true, "", {}},
        {"--help a", false, false, false, "", {"--help", "a"}},      // not alone: a DOS parameter, as ever
        {"--version a b", false, false, false, "", {"--version", "a", "b"}},
        {"--yse -ab a b", false, false, false, "--yse", {}},
        {"--yes --HELP", true, false, false, "--HELP", {}},
        {"--", false, false, false, "--", {}},
        {"", false, false, false, "", {}},
    };
    for (const Row& row : rows) {
        common::CommandLine line = common::parse_command_line(row.tail);
        EXPECT_EQ(line.options.yes, row.yes) << row.tail;
        EXPECT_EQ(line.options.help, row.help) << row.tail;
        EXPECT_EQ(line.options.version, row.version) << row.tail;
        EXPECT_EQ(line.options.unknown, row.unknown) << row.tail;
        std::vector<std::string> parameters;
        // This is the walk of split() over the parameters already parsed; split(row.tail) would
        // count the leading options too.
        for (int n = 1; n <= line.parameters.count(); ++n) parameters.emplace_back(line.parameters[n]);
        EXPECT_EQ(parameters, row.parameters) << row.tail;
    }
}

// The words of the host's command line that the DOS rule takes apart, as
// typed: a blank or TAB inside, not at the edges only.
TEST(CommandLine, WordsThatTheDosRuleSplits) {
    struct Row {
        std::vector<std::string> words;
        std::vector<std::string> split;
    };
    const Row rows[] = {
        {{"-ab", "logo.bin", "x.inc"}, {}},
        {{"-ab", "my logo.bin", "x.inc"}, {"my logo.bin"}},
        {{"a\tb", "c d e", "f"}, {"a\tb", "c d e"}},
        {{" edge ", ""}, {}},  // one parameter, and none
        {{}, {}},
    };
    for (const Row& row : rows) EXPECT_EQ(common::words_split_apart(row.words), row.split) << row.words.size();
}

// A parameter beginning with "--" was meant as an option: its line says
// where options go.
TEST(CommandLine, AnOptionInAParameterPlaceIsNamed) {
    EXPECT_TRUE(common::looks_like_option("--yes"));
    EXPECT_TRUE(common::looks_like_option("--"));
    EXPECT_FALSE(common::looks_like_option("-ab"));
    EXPECT_FALSE(common::looks_like_option("-"));
    EXPECT_FALSE(common::looks_like_option("x--"));
    const common::Parameters parameters(std::vector<std::string>{"-ab", "out.inc", "--yes", "8.5"});
    EXPECT_EQ(common::parameter_fault_line(parameters, 3, "an integer", "number of entries"),
              "--yes: not an integer (parameter 3, the number of entries); options come before the parameters");
    EXPECT_EQ(common::parameter_fault_line(parameters, 4, "an integer", "number of entries"),
              "8.5: not an integer (parameter 4, the number of entries)");
}

}  // namespace
