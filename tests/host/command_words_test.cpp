// How the words of a command line are taken: the Windows C runtime's rule
// over a table of command lines (checked against the system's own
// CommandLineToArgvW where the tests run on Windows), and the command tail
// that the words make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dos.hpp"

#ifdef _WIN32
#include "host/windows/wide_text.hpp"

#include <windows.h>
#include <shellapi.h>
#endif

namespace {

struct Row {
    std::string name;
    std::string line;
    std::vector<std::string> words;  // after the program's name
};

const std::vector<Row> rows = {
    {"plain words", "DATA2SRC -ab logo.bin logo.inc", {"-ab", "logo.bin", "logo.inc"}},
    {"a quoted program path with a blank", "\"C:\\My Tools\\DATA2SRC.EXE\" -ab x y", {"-ab", "x", "y"}},
    {"a word right after the quoted program name", "\"DATA2SRC\"x y", {"x", "y"}},
    {"a TAB after the program name", "DATA2SRC\t-ab", {"-ab"}},
    {"the program name alone", "DATA2SRC", {}},
    {"a program name whose quote is never closed", "\"unclosed quote -ab", {}},
    {"quoted names, as .BAT files write them", "DATA2SRC -ab \"logo.bin\" \"logo2.inc\"",
     {"-ab", "logo.bin", "logo2.inc"}},
    {"a quoted name with a blank is one word", "DATA2SRC -ab \"My Files\\logo.bin\" x.inc",
     {"-ab", "My Files\\logo.bin", "x.inc"}},
    {"quotes in the middle of a word", "P a\"b c\"d", {"ab cd"}},
    {"blanks and TABs between words", "P \ta \t b\t", {"a", "b"}},
    {"a TAB inside quotes", "P \"a\tb\"", {"a\tb"}},
    {"a line end is no separator", "P a\nb", {"a\nb"}},
    {"empty quotes are an empty word", "P \"\" b", {"", "b"}},
    {"empty quotes at the end", "P a \"\"", {"a", ""}},
    {"a quote never closed runs to the end", "P \"a b", {"a b"}},
    {"a quote at the end of a word", "P a\"", {"a"}},
    {"backslashes not before a quote are themselves", "P C:\\dir\\\\x", {"C:\\dir\\\\x"}},
    {"one backslash before a quote keeps the quote", "P a\\\"b", {"a\"b"}},
    {"two backslashes before a quote: one, and the quote counts", "P a\\\\\"b c\"", {"a\\b c"}},
    {"three backslashes before a quote: one, and the quote kept", "P a\\\\\\\"b", {"a\\\"b"}},
    {"four backslashes before a quote: two, and the quote counts", "P a\\\\\\\\\"b\"", {"a\\\\b"}},
    {"a backslash before the closing quote keeps it", "P \"C:\\dir\\\" x", {"C:\\dir\" x"}},
    {"an escaped quote inside quotes", "P \"a\\\"b\" c", {"a\"b", "c"}},
    {"an escaped quote, then a quote that opens", "P \\\"\"a b\"", {"\"a b"}},
    {"two backslashes before the closing quote", "P \"a\\\\\" b", {"a\\", "b"}},
    {"doubled quotes inside quotes give one and close them", "P \"a\"\"b c\"", {"a\"b", "c"}},
    {"doubled quotes outside quotes are an empty part", "P a\"\"b", {"ab"}},
    {"three quotes give one", "P \"\"\"a\"\"\"", {"\"a\""}},
    {"three quotes inside quotes give one and stay inside", "P \"a\"\"\"b c\"", {"a\"b c"}},
    {"UTF-8 passes unchanged", "P \"Gr\xC3\xBC\xC3\x9F" "e.bin\" \xE2\x94\x80", {"Gr\xC3\xBC\xC3\x9F" "e.bin", "\xE2\x94\x80"}},
    {"nothing at all", "", {}},
};

TEST(CommandWords, AWindowsCommandLineIsTakenApartAsTheCRuntimeTakesIt) {
    for (const Row& row : rows) EXPECT_EQ(dos::windows_command_words(row.line), row.words) << row.name;
}

#ifdef _WIN32
// The system's own rule agrees with the table, row by row (the program's
// name left out; an empty line, for which the system gives the running
// program's path, aside).
TEST(CommandWords, TheSystemTakesEachLineApartAlike) {
    for (const Row& row : rows) {
        if (row.line.empty()) continue;
        const std::wstring line = dos::wide::to_utf16(row.line);
        int count = 0;
        LPWSTR* argv = ::CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(argv, nullptr) << row.name;
        std::vector<std::string> words;
        for (int i = 1; i < count; ++i) words.push_back(dos::wide::to_utf8(argv[i]));
        ::LocalFree(argv);
        EXPECT_EQ(words, row.words) << row.name;
    }
}

// The body takes this process's own command line apart by the same rule.
TEST(CommandWords, TheWordsAreThoseOfTheProcesssOwnCommandLine) {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    ASSERT_NE(argv, nullptr);
    std::vector<std::string> expected;
    for (int i = 1; i < count; ++i) expected.push_back(dos::wide::to_utf8(argv[i]));
    ::LocalFree(argv);
    EXPECT_EQ(dos::command_words(0, nullptr), expected);
}
#else
// On a POSIX host the words are the arguments after the program's name,
// as the shell left them.
TEST(CommandWords, TheWordsAreTheArgumentsAfterTheProgramName) {
    std::string program = "DATA2SRC", ab = "-ab", name = "my logo.bin", empty;
    char* argv[] = {program.data(), ab.data(), name.data(), empty.data(), nullptr};
    EXPECT_EQ(dos::command_words(4, argv), (std::vector<std::string>{"-ab", "my logo.bin", ""}));
    EXPECT_EQ(dos::command_words(1, argv), std::vector<std::string>{});
    EXPECT_EQ(dos::command_words(0, argv), std::vector<std::string>{});
}

// The tail joins the words by one blank each, an empty word included, so
// that the DOS rule splits a word with a blank in it again.
TEST(CommandWords, TheTailJoinsTheWordsByOneBlank) {
    std::string program = "DATA2SRC", ab = "-ab", name = "my logo.bin", empty, last = "x.inc";
    char* argv[] = {program.data(), ab.data(), name.data(), empty.data(), last.data(), nullptr};
    EXPECT_EQ(dos::command_tail(5, argv), "-ab my logo.bin  x.inc");
    EXPECT_EQ(dos::command_tail(1, argv), "");
}
#endif

}  // namespace
