// The usage diagram on a UTF-8 terminal: the code page 437 box characters
// arrive as the UTF-8 of their glyphs there, while redirected output keeps
// the program's own bytes.
#include "tests/support/terminal.hpp"

#include <gtest/gtest.h>

#include "tests/sine/usage_text.hpp"
#include "tests/support/tool_test.hpp"

namespace {

const tool_test::Environment utf8_locale = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};

// What standard error adds after the usage text; the terminal shows it too.
std::string count_line(const std::string& program) {
    std::string lower = program;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    return tool_test::in_host_line_ends(program + ": 0 parameters given, 8 expected (see " + lower + " --help)\n");
}

TEST(Terminal, ShowsTheDiagramInUtf8) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    tool_test::ScratchDir dir;
    tool_test::TerminalRun run = tool_test::run_on_terminal(WAVETAB, {}, dir.path(), utf8_locale);
    EXPECT_EQ(run.status, 1) << "the usage text is a refusal";
    std::string expected = sine_test::terminal_text(sine_test::wavetab_usage) + count_line("WAVETAB");
    EXPECT_EQ(tool_test::escaped(run.output), tool_test::escaped(expected));
    EXPECT_NE(run.output.find("command\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98     \xE2\x94\x82"), std::string::npos);
}

// A Windows console shows code page 437's characters whatever its own
// code page: the program writes them as UTF-16 (under Wine, whose console
// on a terminal passes them on as UTF-8, whatever the locale).
TEST(Terminal, AWindowsConsoleShowsTheDiagramsCharacters) {
    if (!tool_test::require_host(tool_test::Host::windows)) return;
    tool_test::ScratchDir dir;
    tool_test::TerminalRun run = tool_test::run_on_terminal(WAVETAB, {}, dir.path(), {});
    EXPECT_EQ(run.status, 1) << "the usage text is a refusal";
    EXPECT_EQ(tool_test::escaped(run.output),
              tool_test::escaped(sine_test::terminal_text(sine_test::wavetab_usage) + count_line("WAVETAB")));
}

TEST(Terminal, LeavesRedirectedOutputInCodePage437) {
    tool_test::ScratchDir dir;
    std::string expected = sine_test::program_bytes(sine_test::wavestep_usage);
    ASSERT_NE(expected.find("command\xC4\xC4\xC4\xD9     \xB3"), std::string::npos);
    // The same locale, but standard output is a pipe (standard error too).
    std::string command = "LANG=C.UTF-8 LC_ALL=C.UTF-8 " + tool_test::shell_command(WAVESTEP);
    EXPECT_EQ(tool_test::escaped(tool_test::shell(command, 1)), tool_test::escaped(expected + count_line("WAVESTEP")));
}

}  // namespace
