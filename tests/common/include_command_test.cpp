// The six include commands: matching, decoding and usage lines.
#include <gtest/gtest.h>

#include "common/include_command.hpp"

namespace {

using common::ElementSize;
using common::IncludeStyle;

TEST(IncludeCommand, MatchingIsExact) {
    struct Row {
        const char* text;
        common::IncludeCode code;
    };
    const Row rows[] = {
        {"-ab", 1}, {"-aw", 2}, {"-ad", 3}, {"-pb", 17}, {"-pw", 18}, {"-pd", 19},
        {"-PW", 0},   // capitals
        {"-pwx", 0},  // a character added
        {"pw", 0},    // no dash
        {"-p", 0},
        {"", 0},
    };
    for (const Row& row : rows) EXPECT_EQ(common::match_include_command(row.text), row.code) << row.text;
}

TEST(IncludeCommand, DecodingGivesSizeStyleAndTexts) {
    struct Row {
        common::IncludeCode code;
        ElementSize size;
        IncludeStyle style;
        std::string_view directive, prefix, suffix;
        int bytes;
    };
    const Row rows[] = {
        {1, ElementSize::byte, IncludeStyle::assembly, "db", "\tdb\t", "", 1},
        {2, ElementSize::word, IncludeStyle::assembly, "dw", "\tdw\t", "", 2},
        {3, ElementSize::doubleword, IncludeStyle::assembly, "dd", "\tdd\t", "", 4},
        {17, ElementSize::byte, IncludeStyle::turbo_pascal, "db", "  ", ",", 1},
        {18, ElementSize::word, IncludeStyle::turbo_pascal, "dw", "  ", ",", 2},
        {19, ElementSize::doubleword, IncludeStyle::turbo_pascal, "dd", "  ", ",", 4},
    };
    for (const Row& row : rows) {
        common::IncludeFormat format = common::decode_include_command(row.code);
        EXPECT_EQ(format.size, row.size) << row.code;
        EXPECT_EQ(format.style, row.style) << row.code;
        EXPECT_EQ(format.directive, row.directive) << row.code;
        EXPECT_EQ(format.line_prefix, row.prefix) << row.code;
        EXPECT_EQ(format.line_suffix, row.suffix) << row.code;
        EXPECT_EQ(format.bytes_per_element, row.bytes) << row.code;
    }
}

TEST(IncludeCommand, UsageLinesInTheirOrder) {
    const std::string_view expected[] = {
        "-ab: Assembly-style output file of bytes.",
        "-aw: Assembly-style output file of words.",
        "-ad: Assembly-style output file of doublewords.",
        "-pb: Turbo Pascal-style output file of bytes.",
        "-pw: Turbo Pascal-style output file of words.",
        "-pd: Turbo Pascal-style output file of doublewords.",
    };
    ASSERT_EQ(common::include_usage_lines.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(common::include_usage_lines[i], expected[i]);
}

}  // namespace
