// The six include commands: matching, the formats they pick, and the usage
// lines.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/include_command.hpp"

namespace {

using common::ElementSize;
using common::IncludeStyle;

TEST(IncludeCommand, MatchingIsExact) {
    // Each text misses a command by one step: wrong case in one letter or both, a letter too many,
    // the dash gone, cut short, empty, or a slash for the dash. A matcher that folded case or
    // accepted a prefix would fail here.
    for (const char* text : {"-PW", "-pwx", "pw", "-p", "", "-AB", "/ab"})
        EXPECT_FALSE(common::match_include_command(text)) << text;
}

TEST(IncludeCommand, EachPicksASizeStyleAndTexts) {
    struct Row {
        const char* text;
        ElementSize size;
        IncludeStyle style;
        std::string_view directive, prefix, suffix;
        int bytes;
        // Bytes and words span both readings, so a byte element takes -128 as well as 255.
        // Doublewords stop at the signed maximum, 2147483647, not at 4294967295.
        std::int64_t smallest, largest;  // what an element holds, signed or unsigned
    };
    const Row rows[] = {
        {"-ab", ElementSize::byte, IncludeStyle::assembly, "db", "\tdb\t", "", 1, -128, 255},
        {"-aw", ElementSize::word, IncludeStyle::assembly, "dw", "\tdw\t", "", 2, -32768, 65535},
        {"-ad", ElementSize::doubleword, IncludeStyle::assembly, "dd", "\tdd\t", "", 4, -2147483648, 2147483647},
        {"-pb", ElementSize::byte, IncludeStyle::turbo_pascal, "db", "  ", ",", 1, -128, 255},
        {"-pw", ElementSize::word, IncludeStyle::turbo_pascal, "dw", "  ", ",", 2, -32768, 65535},
        {"-pd", ElementSize::doubleword, IncludeStyle::turbo_pascal, "dd", "  ", ",", 4, -2147483648, 2147483647},
    };
    for (const Row& row : rows) {
        std::optional<common::IncludeFormat> format = common::match_include_command(row.text);
        // Must be an ASSERT: the lines below dereference the optional, which is undefined when it
        // is empty. A failure ends the whole test, so later rows go unchecked.
        ASSERT_TRUE(format) << row.text;
        EXPECT_EQ(format->size, row.size) << row.text;
        EXPECT_EQ(format->style, row.style) << row.text;
        EXPECT_EQ(format->directive, row.directive) << row.text;
        EXPECT_EQ(format->line_prefix, row.prefix) << row.text;
        EXPECT_EQ(format->line_suffix, row.suffix) << row.text;
        EXPECT_EQ(common::bytes_of(format->size), row.bytes) << row.text;
        EXPECT_EQ(format->holds.smallest, row.smallest) << row.text;
        EXPECT_EQ(format->holds.largest, row.largest) << row.text;
    }
}

// The frame of a full line: the prefix, and the suffix with CR LF, each
// with its size, in the room of four that the writers store at once.
TEST(IncludeCommand, EachFrameHoldsThePrefixAndTheSuffixWithTheLineEnd) {
    // The length has to come from size, not from a terminating zero: "\tdb\t" is four characters
    // and fills the room completely.
    auto text_of = [](const common::ShortText& text) { return std::string(text.padded.data(), text.size); };
    ASSERT_EQ(common::include_formats.size(), 6u);
    for (const common::IncludeFormat& format : common::include_formats) {
        // Takes each table entry's own command back through the matcher, so the table and the
        // lookup cannot drift apart.
        EXPECT_EQ(common::match_include_command(format.command)->command, format.command);
        EXPECT_EQ(text_of(format.line_head), format.line_prefix) << format.command;
        // The longest line end is the Pascal one, comma, CR and LF, three characters; the assembly
        // one is CR LF alone.
        EXPECT_EQ(text_of(format.line_end), std::string(format.line_suffix) + "\r\n") << format.command;
        EXPECT_LE(format.line_head.size, common::ShortText::room) << format.command;
        EXPECT_LE(format.line_end.size, common::ShortText::room) << format.command;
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
    // Checked before the loop because the loop counts by the expected lines; a shorter
    // include_usage_lines would be read past its end.
    ASSERT_EQ(common::include_usage_lines.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(common::include_usage_lines[i], expected[i]);
}

}  // namespace
