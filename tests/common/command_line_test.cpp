// The command tail split into parameters, and the integer parameter.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/command_line.hpp"

namespace {

using common::Parameters;
using common::parse_integer;

std::vector<std::string> split(std::string_view tail) {
    Parameters parameters(tail);
    std::vector<std::string> texts;
    for (int n = 1; n <= parameters.count(); ++n) texts.emplace_back(parameters[n]);
    return texts;
}

TEST(Parameters, SplitAtEveryCharacterUpToBlank) {
    struct Row {
        const char* name;
        std::string tail;
        std::vector<std::string> expected;
    };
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
    for (const Row& row : rows) EXPECT_EQ(parse_integer(row.text), row.expected) << '"' << row.text << '"';
}

}  // namespace
