// End-to-end tests of DATA2SRC: the built program runs in a scratch
// directory; standard output, the exit status and every file in the
// directory are compared byte for byte with what a user must see.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "datainc/data_writer.hpp"
#include "tests/datainc/expected_include.hpp"
#include "tests/support/terminal.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::ScratchDir;
using tool_test::ToolCase;
using tool_test::ToolResult;
using tool_test::Files;
using tool_test::SceneRow;
using tool_test::snapshot;
using tool_test::describe;
using tool_test::in_dir;
using datainc_test::expected_include;

// DATA2SRC here is a macro that the build sets to a string, the program under test. The same
// string goes to run_tool() as the program and into shell command lines, there inside single
// quotes or through shell_command().
const std::string program = DATA2SRC;

// Compared byte for byte with standard output, so the CR LF at each line's end is part of what is
// tested. Any change to the program's usage text has to be made here as well.
const std::string usage_text =
    "DATA2SRC by Kip/xeVol.\r\n"
    "This utility converts a data file into an include-style one.\r\n"
    "Parameters:\r\n"
    "DATA2SRC.EXE <command> <source file> <destination file>\r\n"
    "\r\n"
    "Commands are:\r\n"
    "-ab: Assembly-style output file of bytes.\r\n"
    "-aw: Assembly-style output file of words.\r\n"
    "-ad: Assembly-style output file of doublewords.\r\n"
    "-pb: Turbo Pascal-style output file of bytes.\r\n"
    "-pw: Turbo Pascal-style output file of words.\r\n"
    "-pd: Turbo Pascal-style output file of doublewords.\r\n";

// Messages on standard output end with CR LF; the lines for standard error further down end with a
// plain LF. Where a test looks for a standard error line in the text that shell() returns, it
// passes that line through in_host_line_ends() first.
const std::string invalid_command = "ERROR: Invalid command.\r\n";
const std::string same_file = "ERROR: Source and destination files must be different.\r\n";
const std::string not_found = "ERROR: File not found.\r\n";
const std::string cancelled = "ERROR: Operation cancelled.\r\n";
// The lines on standard error.
const std::string no_answer =
    "DATA2SRC: logo.inc: exists, and standard input ended before an answer; left as it was (--yes replaces it)\n";
// A tail, joined to a head that holds the count: "DATA2SRC: 2 parameters given, 3" + count_line
// gives "2 parameters given, 3 expected (see data2src --help)". The leading blank belongs to it.
const std::string count_line = " expected (see data2src --help)\n";
// Follows the command just as it was typed, so it begins with the colon: "DATA2SRC: -ax" +
// include_commands.
const std::string include_commands = ": not an include command (-ab, -aw, -ad, -pb, -pw or -pd, in lower case)\n";
// The warning and the question are two constants because a wrong answer repeats the question but
// not the warning. Neither has a line end, so whatever the program prints next follows directly
// behind the question.
const std::string warning = "WARNING: Output file already exists. ";
const std::string question = "Overwrite? [Y]es, [N]o: ";

// The ten bytes 00h..09h, and what -ab makes of them, written out by hand.
const std::string ten_bytes("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10);
// Eight elements make a line. Each byte is right-aligned in three columns, with a comma and a
// blank between neighbours. The first line ends without a comma, although more data follows,
// because the second starts with a db of its own.
const std::string ten_bytes_ab =
    "\tdb\t  0,   1,   2,   3,   4,   5,   6,   7\r\n"
    "\tdb\t  8,   9\r\n";
// No conversion gives this text, so a destination that was kept can't be mistaken for one that was
// written again.
const std::string old_destination = "old contents\r\n";

// The functions from here to empty_directory() are scenes: each gets the scratch directory of one
// row and fills it before the program runs. Without logo.inc in the directory the program has
// nothing to ask about, so this scene suits rows whose output must hold no question.
void source_only(const fs::path& dir) { tool_test::write_file(dir / "logo.bin", ten_bytes); }

// Adds a destination that exists, which is what brings up the warning and the question. Rows that
// use it and expect neither show that the run ended, or was answered by --yes, before the
// question.
void source_and_destination(const fs::path& dir) {
    source_only(dir);
    tool_test::write_file(dir / "logo.inc", old_destination);
}

// The mode is set last, once the file has its contents. The old logo.inc is there too, so one
// scene serves both a new destination (new.inc) and a replaced one (logo.inc).
void read_only_source(const fs::path& dir) {
    source_and_destination(dir);
    fs::permissions(dir / "logo.bin", fs::perms(0444));
}

// The destination exists but grants nobody write access, so the question is still asked and the
// failure comes only when the file is opened for writing.
void read_only_destination(const fs::path& dir) {
    source_and_destination(dir);
    fs::permissions(dir / "logo.inc", fs::perms(0444));
}

// The directory carries the source's name, data.bin. The name therefore exists, and the rows
// expect status 5 (access denied) rather than 2 (file not found).
void directory_as_source(const fs::path& dir) { fs::create_directory(dir / "data.bin"); }

// The source is a good one, so the run gets past the source checks and fails on the destination
// alone.
void directory_as_destination(const fs::path& dir) {
    source_only(dir);
    fs::create_directory(dir / "out.inc");
}

// Three more ways to reach logo.bin: by symbolic link, by hard link and through a directory link
// that leads back to its own directory, so that here/logo.bin is logo.bin. The symbolic targets
// are relative to the place of the link; a hard link needs the full path of both names.
void linked_source(const fs::path& dir) {
    source_only(dir);
    fs::create_symlink("logo.bin", dir / "link.bin");
    fs::create_hard_link(dir / "logo.bin", dir / "hard.bin");
    fs::create_directory_symlink(".", dir / "here");
}

// The file "my logo.bin" really exists, so the usage text in these rows can only come from the
// split at the blank and not from a missing file.
void blank_in_name(const fs::path& dir) {
    source_only(dir);
    tool_test::write_file(dir / "my logo.bin", ten_bytes);
}

// The empty directory serves detours such as sub/../logo.bin and destinations inside sub.
void with_subdirectory(const fs::path& dir) {
    source_only(dir);
    fs::create_directory(dir / "sub");
}

// Where the file system keeps letter case apart this makes two destinations; where it folds case,
// the second write goes to the file of the first. A row that needs two files must therefore be
// limited to the POSIX host.
void two_case_variants(const fs::path& dir) {
    source_only(dir);
    tool_test::write_file(dir / "logo.inc", old_destination);
    tool_test::write_file(dir / "Logo.inc", "other\r\n");
}

// For rows whose outcome must not depend on any file: with nothing on disk, a check that looked
// for the source too early would give another message.
void empty_directory(const fs::path&) {}

// Binds the program under test, so that the tables below hold only rows: the run, its scene and
// the files it must change. A file the scene made and the row doesn't list has to stay as it was;
// an empty list means that the run changed nothing.
void run_scenes(const std::vector<SceneRow>& rows) { tool_test::run_scenes(program, rows); }

// The count is taken after the arguments are split again at blanks, not from the arguments as the
// shell passes them. So {"-ab", "my logo.bin", "logo.inc"} arrives as three arguments but counts
// as four parameters: -ab, my, logo.bin and logo.inc.
TEST(Data2srcUsage, AnyCountButThreeGivesTheUsageTextAndTouchesNothing) {
    // A run is written as name, arguments, standard input, standard output and status; what a row
    // leaves out keeps the default of ToolCase. The row with four parameters has a y ready and a
    // destination to replace, so its output without a question shows that the count is checked
    // first.
    run_scenes({
        {{"no parameters", {}, "", usage_text, 1}, source_only, {}},
        {{"two parameters", {"-ab", "logo.bin"}, "", usage_text, 1}, source_only, {}},
        {{"four parameters", {"-ab", "logo.bin", "logo.inc", "extra"}, "y\n", usage_text, 1}, source_and_destination,
         {}},
        {{"a shell-quoted name with a blank is two parameters", {"-ab", "my logo.bin", "logo.inc"}, "", usage_text, 1},
         blank_in_name,
         {}},
        {{"quote characters are ordinary: \"my logo.bin\" is still two parameters",
          {"-ab", "\"my", "logo.bin\"", "logo.inc"},
          "",
          usage_text,
          1},
         blank_in_name,
         {}},
        {{"a TAB inside an argument separates", {"-ab", "logo.bin", "logo\t.inc"}, "", usage_text, 1}, source_only, {}},
    });
}

// On Windows the program takes its command line apart as every Windows
// program does (quotes group and are removed), then splits the words by
// the DOS rule as on Linux, where the shell has removed the quotes: quoted
// names convert, and a name with a blank is two parameters on both hosts.
TEST(Data2srcUsage, QuotedNamesAreTakenAsTheHostsOwnProgramsTakeThem) {
    using tool_test::Host;
    using tool_test::on_host;
    const std::string split = "DATA2SRC: \"My Files\\logo.bin\": a blank splits it into 2 parameters, as names hold "
                              "no blanks here (4 parameters given, 3 expected)\n";
    run_scenes({
        {on_host(Host::windows, {"quoted names, as .BAT files write them", {"-ab", "\"logo.bin\"", "\"logo2.inc\""},
                                 "", "", 0, ""}),
         source_only,
         {{"logo2.inc", ten_bytes_ab}}},
        {on_host(Host::windows, {"a quoted part in the middle of a name", {"-ab", "lo\"go\".bin", "\"out\".inc"}, "",
                                 "", 0, ""}),
         source_only,
         {{"out.inc", ten_bytes_ab}}},
        {on_host(Host::windows, {"a quoted name with a blank is two parameters",
                                 {"-ab", "\"My Files\\logo.bin\"", "x.inc"}, "", usage_text, 1, split}),
         source_only,
         {}},
        {on_host(Host::posix, {"a shell-quoted name with a blank is two parameters",
                               {"-ab", "My Files\\logo.bin", "x.inc"}, "", usage_text, 1, split}),
         source_only,
         {}},
        {on_host(Host::windows, {"empty quotes are no parameter", {"-ab", "logo.bin", "\"\""}, "", usage_text, 1,
                                 "DATA2SRC: 2 parameters given, 3" + count_line}),
         source_only,
         {}},
    });
}

// Every way a run ends, with the status a script or a build sees, and
// standard error, which only a failure the messages are silent on uses.
TEST(Data2srcStatus, EachWayARunEndsGivesItsStatus) {
    const std::string version = std::string("DATA2SRC ") + SUITE_VERSION + "\r\n";
    const std::string asked = warning + question;
    run_scenes({
        {{"converted: 0", {"-ab", "logo.bin", "logo.inc"}, "", "", 0, ""}, source_only, {{"logo.inc", ten_bytes_ab}}},
        {{"replaced after y: 0", {"-ab", "logo.bin", "logo.inc"}, "y\n", asked, 0, ""},
         source_and_destination,
         {{"logo.inc", ten_bytes_ab}}},
        {{"N at the question: 0, nothing was asked for", {"-ab", "logo.bin", "logo.inc"}, "N\n", asked + cancelled, 0,
          ""},
         source_and_destination,
         {}},
        {{"exactly --help: the usage text and the options, 0", {"--help"}, "", usage_text + tool_test::help_lines("DATA2SRC"), 0,
          ""},
         source_only,
         {}},
        {{"--help and another parameter: the usage text, 1", {"--help", "logo.bin"}, "", usage_text, 1,
          "DATA2SRC: --help: taken as a parameter; --help is an option only when given alone (2 parameters given, 3 "
          "expected)\n"},
         source_only,
         {}},
        {{"--HELP is no --help: 1", {"--HELP"}, "", usage_text, 1,
          "DATA2SRC: --HELP: unknown option; --yes, --help and --version are known (see data2src --help)\n"},
         source_only,
         {}},
        {{"--version: the name and the version, 0", {"--version"}, "y\n", version, 0, ""}, source_and_destination, {}},
        {{"--version among three parameters is a command: 1", {"--version", "logo.bin", "logo.inc"}, "",
          invalid_command, 1, "DATA2SRC: --version" + include_commands},
         source_only,
         {}},
        {{"the usage text: 1", {}, "", usage_text, 1, "DATA2SRC: 0 parameters given, 3" + count_line}, source_only, {}},
        {{"an invalid command: 1", {"-ax", "logo.bin", "logo.inc"}, "", invalid_command, 1, "DATA2SRC: -ax" + include_commands},
         source_only,
         {}},
        {{"the same file: 1", {"-ab", "logo.bin", "LOGO.BIN"}, "", same_file, 1,
          "DATA2SRC: logo.bin and LOGO.BIN: one file named twice\n"},
         source_only,
         {}},
        {{"end of input at the question: 1, nobody agreed", {"-ab", "logo.bin", "logo.inc"}, "", asked + cancelled, 1,
          no_answer},
         source_and_destination,
         {}},
        {{"a missing source: 2", {"-ab", "none.bin", "logo.inc"}, "", not_found, 2, "DATA2SRC: none.bin: file not found\n"},
         source_only,
         {}},
        {{"a source in a missing directory: 3", {"-ab", "nodir/logo.bin", "logo.inc"}, "", not_found, 3,
          "DATA2SRC: nodir/logo.bin: path not found\n"},
         source_only,
         {}},
        {{"a directory as source: 5", {"-ab", "data.bin", "logo.inc"}, "", not_found, 5,
          "DATA2SRC: data.bin: access denied (a directory)\n"},
         directory_as_source,
         {}},
        {{"a destination in a missing directory: 3", {"-ab", "logo.bin", "gen/logo.inc"}, "", "", 3,
          "DATA2SRC: gen/logo.inc: path not found\n"},
         source_only,
         {}},
        {{"a read-only destination after y: 5", {"-ab", "logo.bin", "logo.inc"}, "y\n", asked, 5,
          "DATA2SRC: logo.inc: access denied\n"},
         read_only_destination,
         {}},
        {{"a full device after y: 101", {"-ab", "logo.bin", "/dev/full"}, "y\n", asked, 101,
          "DATA2SRC: /dev/full: disk write error\n"},
         source_only,
         {}},
        // --yes answers the question before it is asked; all else holds as
        // after y.
        {{"--yes replaces the destination without the question: 0", {"--yes", "-ab", "logo.bin", "logo.inc"}, "", "",
          0, ""},
         source_and_destination,
         {{"logo.inc", ten_bytes_ab}}},
        {{"--yes and a new destination: 0", {"--yes", "-ab", "logo.bin", "logo.inc"}, "", "", 0, ""},
         source_only,
         {{"logo.inc", ten_bytes_ab}}},
        {{"--yes still refuses the same file: 1", {"--yes", "-ab", "logo.bin", "LOGO.BIN"}, "", same_file, 1,
          "DATA2SRC: logo.bin and LOGO.BIN: one file named twice\n"},
         source_only,
         {}},
        {{"--yes and a read-only destination: 5", {"--yes", "-ab", "logo.bin", "logo.inc"}, "", "", 5,
          "DATA2SRC: logo.inc: access denied\n"},
         read_only_destination,
         {}},
        {{"--yes: the case variant LOGO.INC is the file replaced",
          {"--yes", "-ab", "logo.bin", "logo.inc"},
          "",
          "",
          0,
          "",
          tool_test::User::caller,
          tool_test::default_run_limit,
          std::nullopt,
          tool_test::Host::posix},
         [](const fs::path& dir) {
             source_only(dir);
             tool_test::write_file(dir / "LOGO.INC", old_destination);
         },
         {{"LOGO.INC", ten_bytes_ab}}},
        {{"a misspelt --yse: the usage text, 1, no file touched", {"--yse", "-ab", "logo.bin", "logo.inc"}, "",
          usage_text, 1,
          "DATA2SRC: --yse: unknown option; --yes, --help and --version are known (see data2src --help)\n"},
         source_and_destination,
         {}},
    });
}

// A newcomer's slips: what the DOS rule makes of them stays as it was
// (standard output, the files, the status); the line on standard error
// names the slip.
TEST(Data2srcSlips, TheLineOnStandardErrorNamesTheSlip) {
    const std::string named_dash = tool_test::dash_hint() + "\n";
    auto dash_file = [](const fs::path& dir) {
        source_only(dir);
        tool_test::write_file(dir / "-", ten_bytes);
    };
    run_scenes({
        // The Windows programs are started with the arguments joined by one
        // blank, unquoted: there the name arrives as two words.
        {{"a shell-quoted name with a blank", {"-ab", "my logo.bin", "logo.inc"}, "", usage_text, 1,
          "DATA2SRC: \"my logo.bin\": a blank splits it into 2 parameters, as names hold no blanks here (4 "
          "parameters given, 3 expected)\n",
          tool_test::User::caller, tool_test::default_run_limit, std::nullopt, tool_test::Host::posix},
         blank_in_name,
         {}},
        // Typed in cmd: the C runtime's rules make one word of the quoted
        // name, which the DOS rule splits.
        {{"a name quoted in cmd, with a blank", {"-ab", "\"my", "logo.bin\"", "logo.inc"}, "", usage_text, 1,
          "DATA2SRC: \"my logo.bin\": a blank splits it into 2 parameters, as names hold no blanks here (4 "
          "parameters given, 3 expected)\n",
          tool_test::User::caller, tool_test::default_run_limit, std::nullopt, tool_test::Host::windows},
         blank_in_name,
         {}},
        {{"two blanks: three parameters", {"-ab", "my new logo.bin"}, "", usage_text, 1,
          "DATA2SRC: \"my new logo.bin\": a blank splits it into 3 parameters, as names hold no blanks here (4 "
          "parameters given, 3 expected)\n",
          tool_test::User::caller, tool_test::default_run_limit, std::nullopt, tool_test::Host::posix},
         source_only,
         {}},
        {{"--yes after the parameters", {"-ab", "logo.bin", "logo.inc", "--yes"}, "", usage_text, 1,
          "DATA2SRC: --yes: taken as a parameter; options come before the parameters (4 parameters given, 3 "
          "expected)\n"},
         source_and_destination,
         {}},
        {{"--yes among the parameters", {"-ab", "--yes", "logo.bin", "logo.inc"}, "", usage_text, 1,
          "DATA2SRC: --yes: taken as a parameter; options come before the parameters (4 parameters given, 3 "
          "expected)\n"},
         source_only,
         {}},
        {{"a misspelt option in the source's place", {"-ab", "--yse", "logo.inc"}, "", not_found, 2,
          "DATA2SRC: --yse: file not found; options come before the parameters\n"},
         source_only,
         {}},
        {{"--yes in the destination's place: that file is written", {"-ab", "logo.bin", "--yes"}, "", "", 0,
          "DATA2SRC: --yes: warning: written as a file of that name; options come before the parameters\n"},
         source_only,
         {{"--yes", ten_bytes_ab}}},
        {{"- as the source, the bytes on standard input", {"-ab", "-", "logo.inc"}, ten_bytes, not_found, 2,
          "DATA2SRC: -: file not found; " + named_dash},
         source_only,
         {}},
        {{"- as the destination: the file - is written", {"-ab", "logo.bin", "-"}, "", "", 0,
          "DATA2SRC: -: warning: written as a file of that name; " + named_dash},
         source_only,
         {{"-", ten_bytes_ab}}},
        {{"a file named - is a source like any other", {"-ab", "-", "logo.inc"}, "", "", 0, ""},
         dash_file,
         {{"logo.inc", ten_bytes_ab}}},
        {{"- as the destination, whose existing file is kept after N", {"-ab", "logo.bin", "-"}, "N\n",
          warning + question + cancelled, 0, ""},
         dash_file,
         {}},
        {{"- as a read-only destination: the failure alone", {"--yes", "-ab", "logo.bin", "-"}, "", "", 5,
          "DATA2SRC: -: access denied\n"},
         [&](const fs::path& dir) {
             dash_file(dir);
             fs::permissions(dir / "-", fs::perms(0444));
         },
         {}},
    });
}

// The counterpart of the usage rows: here the split yields exactly three parameters, and the run
// must convert. One argument may hold the whole command line, as in "-ab\tlogo.bin\tlogo.inc".
TEST(Data2srcUsage, ParametersAreSplitAtBlanksAndTabsInsideArguments) {
    // A hexadecimal escape takes in each hex digit that follows it. "\x1Flogo.inc" works because l
    // is no such digit; a name that starts with a to f would need the literal split in two.
    run_scenes({
        {{"one argument with TABs holds all three parameters", {"-ab\tlogo.bin\tlogo.inc"}, "", ""},
         source_only,
         {{"logo.inc", ten_bytes_ab}}},
        {{"a blank inside an argument makes two parameters of it", {"-ab", "logo.bin logo.inc"}, "", ""},
         source_only,
         {{"logo.inc", ten_bytes_ab}}},
        {{"other control characters separate too", {"-ab\x01logo.bin\x1Flogo.inc"}, "", ""},
         source_only,
         {{"logo.inc", ten_bytes_ab}}},
    });
}

// The last two rows pin the order of the checks. With -AB and logo.bin named twice, the same-file
// message would appear if the names were compared first; with -pW and none.bin, "File not found"
// would appear if the source were opened first.
TEST(Data2srcChecks, InvalidCommandIsReportedBeforeAnyFileIsLookedAt) {
    // A y waits on standard input in the rows that have a destination. If the program got as far
    // as the question it would replace the file, and both the output and the file comparison would
    // fail.
    run_scenes({
        {{"command in capitals", {"-AB", "logo.bin", "logo.inc"}, "y\n", invalid_command, 1}, source_and_destination, {}},
        {{"command without its dash", {"ab", "logo.bin", "logo.inc"}, "y\n", invalid_command, 1},
         source_and_destination,
         {}},
        {{"command with a character added", {"-abx", "logo.bin", "logo.inc"}, "y\n", invalid_command, 1},
         source_and_destination,
         {}},
        {{"a switch of another kind", {"/ab", "logo.bin", "logo.inc"}, "", invalid_command, 1}, source_only, {}},
        {{"invalid command and equal names: only the command is reported", {"-AB", "logo.bin", "logo.bin"}, "",
          invalid_command, 1},
         source_only,
         {}},
        {{"invalid command and a missing source: only the command is reported", {"-pW", "none.bin", "logo.inc"}, "",
          invalid_command, 1},
         empty_directory,
         {}},
    });
}

// Comparing spellings isn't enough here. Letter case, ./ and .. can be settled on the names, a
// symbolic link needs its target, and a hard link shows only in the identity of the file itself.
// The last row has no file at all, so there the two names alone must decide.
TEST(Data2srcChecks, SameFileUnderTwoNamesIsRefusedAndNothingIsOpened) {
    // Names in braces, such as {dir} and {drive}, are placeholders for values known only when the
    // row runs. Each row expects the message with no question before it, so the comparison comes
    // before the check for an existing destination, and in the row with none.bin also before "File
    // not found".
    run_scenes({
        {{"relative against the absolute host path", {"-ab", "logo.bin", "{dir}/logo.bin"}, "y\n", same_file, 1},
         source_only,
         {}},
        {{"absolute DOS path against relative", {"-pb", "{drive}:{dir}\\logo.bin", "logo.bin"}, "y\n", same_file, 1},
         source_only,
         {}},
        {{"letter case", {"-ab", "logo.bin", "LOGO.BIN"}, "y\n", same_file, 1}, source_only, {}},
        {{"a leading ./", {"-ab", "./logo.bin", "logo.bin"}, "y\n", same_file, 1}, source_only, {}},
        {{"a leading .\\", {"-ad", "logo.bin", ".\\LOGO.bin"}, "y\n", same_file, 1}, source_only, {}},
        {{"a detour through ..", {"-aw", "sub/../logo.bin", "logo.bin"}, "y\n", same_file, 1}, with_subdirectory, {}},
        {{"an explicit drive letter", {"-ab", "{lower-case drive}:logo.bin", "logo.bin"}, "y\n", same_file, 1}, source_only, {}},
        {{"a symbolic link", {"-ab", "logo.bin", "link.bin"}, "y\n", same_file, 1}, linked_source, {}},
        {{"a symbolic link as source", {"-pd", "link.bin", "logo.bin"}, "y\n", same_file, 1}, linked_source, {}},
        {{"a hard link", {"-ab", "hard.bin", "logo.bin"}, "y\n", same_file, 1}, linked_source, {}},
        {{"a linked directory", {"-ab", "logo.bin", "here/logo.bin"}, "y\n", same_file, 1}, linked_source, {}},
        {{"a file that does not exist", {"-ab", "none.bin", "NONE.BIN"}, "", same_file, 1}, empty_directory, {}},
    });
}

// The message is the program's own: the status says what failed.
TEST(Data2srcChecks, SourceThatCannotBeOpenedIsNotFoundAndNothingIsAsked) {
    // Standard output is the same in each row; only the status and standard error tell the causes
    // apart: 2 for a missing file, 3 for a missing directory or drive, 5 for a directory. The y on
    // standard input goes unused, which shows that the source is opened before the destination is
    // asked about.
    run_scenes({
        {{"missing source, no destination", {"-ab", "none.bin", "logo.inc"}, "y\n", not_found, 2,
          "DATA2SRC: none.bin: file not found\n"},
         source_only,
         {}},
        {{"missing source, existing destination: no question", {"-ab", "none.bin", "logo.inc"}, "y\n", not_found, 2,
          "DATA2SRC: none.bin: file not found\n"},
         source_and_destination,
         {}},
        {{"a directory as source", {"-ab", "data.bin", "logo.inc"}, "y\n", not_found, 5,
          "DATA2SRC: data.bin: access denied (a directory)\n"},
         directory_as_source,
         {}},
        {{"source in a missing directory", {"-ab", "nodir/logo.bin", "logo.inc"}, "y\n", not_found, 3,
          "DATA2SRC: nodir/logo.bin: path not found\n"},
         source_only,
         {}},
        {{"source on a drive that does not exist", {"-ab", "D:logo.bin", "logo.inc"}, "y\n", not_found, 3,
          "DATA2SRC: D:logo.bin: path not found\n"},
         source_only,
         {}},
        // A name with a separator at its end names a directory: none there.
        {{"a trailing backslash after the source's name", {"-ab", "logo.bin\\", "logo.inc"}, "y\n", not_found, 3,
          "DATA2SRC: logo.bin\\: path not found\n"},
         source_and_destination,
         {}},
        {{"a trailing backslash after a name that does not exist", {"-ab", "none.bin\\", "logo.inc"}, "y\n",
          not_found, 3, "DATA2SRC: none.bin\\: path not found\n"},
         source_and_destination,
         {}},
    });
}

// A source is opened for reading only: whoever may read it converts it.
TEST(Data2srcSources, AReadOnlySourceConverts) {
    // Root may write to a file of mode 0444, so when the suite runs as root the first two rows
    // would pass even if the source were opened for writing too. The row with User::unprivileged
    // closes that gap.
    run_scenes({
        {{"mode 0444, new destination", {"-ab", "logo.bin", "new.inc"}, "", "", 0, ""},
         read_only_source,
         {{"new.inc", ten_bytes_ab}}},
        {{"mode 0444, the destination replaced after y", {"-ab", "logo.bin", "logo.inc"}, "y\n", warning + question, 0,
          ""},
         read_only_source,
         {{"logo.inc", ten_bytes_ab}}},
        {{"mode 0444, run by a user whom no mode bit lets by",
          {"-ab", "logo.bin", "new.inc"},
          "",
          "",
          0,
          "",
          tool_test::User::unprivileged},
         read_only_source,
         {{"new.inc", ten_bytes_ab}}},
    });
}

TEST(Data2srcSources, ASourceOnAWriteProtectedDiskConverts) {
    // Only root may mount, so for any other user the test is skipped rather than failed.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a write-protected tmpfs needs root";
    ScratchDir dir;
    // Declared after dir, and so destroyed before it: the disk is given up while the directory
    // that holds its mount point still exists.
    tool_test::SmallDisk disk(dir / "disk");
    // A helper can't return from the test that calls it, hence the separate mounted() check before
    // the disk is used.
    tool_test::require_mounted(disk);
    if (!disk.mounted()) return;
    // The source has to be written while the disk still takes data; after make_read_only() this
    // write would fail.
    tool_test::write_file(dir / "disk" / "logo.bin", ten_bytes);
    ASSERT_EQ(disk.make_read_only(), 0);
    // The destination lies outside the disk, so the protected source is the only thing that could
    // stop the run.
    ToolCase row{"a source on a read-only mount", {"-ab", "disk/logo.bin", "logo.inc"}, "", "", 0, ""};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(program, row, dir.path())));
    // The whole tree is compared, the mount point included, so a stray file on either side of the
    // mount would show.
    EXPECT_EQ(describe(snapshot(dir.path())),
              describe({{"disk", "<directory>"}, {"disk/logo.bin", ten_bytes}, {"logo.inc", ten_bytes_ab}}));
}

// An answer is one line, and its first character decides. Y, y, N and n settle the matter;
// anything else, an empty line included, brings the question again without the warning. The end of
// input counts as a refusal with status 1, whereas a typed n gives 0.
TEST(Data2srcOverwrite, EachAnswerToTheQuestion) {
    const std::string asked = warning + question;
    // Replaced completely: the new text must not be mixed with remains of the old contents.
    const Files replaced = {{"logo.inc", ten_bytes_ab}};
    // With "xY\nn\n" the x is wrong and the Y behind it is dropped with its line, so the question
    // comes twice and n cancels. With "\n\nq\n" three wrong lines give four questions in all
    // before the input ends. "\r\n" counts as one empty line, so it costs one further question and
    // not two.
    run_scenes({
        {{"y replaces the file completely", {"-ab", "logo.bin", "logo.inc"}, "y\n", asked}, source_and_destination,
         replaced},
        {{"Y replaces", {"-ab", "logo.bin", "logo.inc"}, "Y\n", asked}, source_and_destination, replaced},
        {{"only the first character counts: yes", {"-ab", "logo.bin", "logo.inc"}, "yes, no\n", asked},
         source_and_destination,
         replaced},
        {{"N cancels and keeps the old contents", {"-ab", "logo.bin", "logo.inc"}, "N\n", asked + cancelled},
         source_and_destination,
         {}},
        {{"n cancels", {"-ab", "logo.bin", "logo.inc"}, "no, yes\n", asked + cancelled}, source_and_destination, {}},
        {{"end of input without an answer is a refusal", {"-ab", "logo.bin", "logo.inc"}, "", asked + cancelled, 1},
         source_and_destination,
         {}},
        {{"an unfinished line at the end of input", {"-ab", "logo.bin", "logo.inc"}, "x", asked + question + cancelled,
          1},
         source_and_destination,
         {}},
        {{"empty line then Y: asked twice, warned once", {"-ab", "logo.bin", "logo.inc"}, "\nY\n", asked + question},
         source_and_destination,
         replaced},
        {{"a blank before y asks again; then n", {"-ab", "logo.bin", "logo.inc"}, " y\nn\n",
          asked + question + cancelled},
         source_and_destination,
         {}},
        {{"xY asks again, its Y discarded; then n", {"-ab", "logo.bin", "logo.inc"}, "xY\nn\n",
          asked + question + cancelled},
         source_and_destination,
         {}},
        {{"CR LF line end", {"-ab", "logo.bin", "logo.inc"}, "y\r\n", asked}, source_and_destination, replaced},
        {{"CR LF empty line then y", {"-ab", "logo.bin", "logo.inc"}, "\r\ny\r\n", asked + question},
         source_and_destination,
         replaced},
        {{"several wrong answers, then end of input", {"-ab", "logo.bin", "logo.inc"}, "\n\nq\n",
          asked + question + question + question + cancelled, 1},
         source_and_destination,
         {}},
    });
}

TEST(Data2srcLetterCase, NamesAreFoundWhateverTheirCaseAndNewOnesSpeltAsTyped) {
    // The warning doesn't name the file, so the text is the same whichever spelling was typed.
    const std::string asked = warning + question;
    // An existing name keeps its spelling on disk, and only a new part is spelt as typed:
    // SUB/Out.Inc becomes sub/Out.Inc. An exact match comes first. Without one, byte order
    // decides: for LOGO.INC the choice is between Logo.inc and logo.inc, and L (4Ch) sorts before
    // l (6Ch).
    run_scenes({
        {{"existing logo.inc typed LOGO.INC is asked about and replaced", {"-ab", "logo.bin", "LOGO.INC"}, "y\n",
          asked},
         source_and_destination,
         {{"logo.inc", ten_bytes_ab}}},
        {{"existing logo.inc typed Logo.Inc, refused", {"-ab", "logo.bin", "Logo.Inc"}, "n\n", asked + cancelled},
         source_and_destination,
         {}},
        // Only a host whose file system keeps case variants apart has two.
        {tool_test::on_host(tool_test::Host::posix,
                            {"of two case variants the first in byte order is taken", {"-ab", "logo.bin", "LOGO.INC"}, "y\n", asked}),
         two_case_variants,
         {{"Logo.inc", ten_bytes_ab}}},
        {{"the exact spelling wins over a case variant", {"-ab", "logo.bin", "logo.inc"}, "y\n", asked},
         two_case_variants,
         {{"logo.inc", ten_bytes_ab}}},
        {{"a new name is created spelt as typed", {"-ab", "logo.bin", "New.Inc"}, "", ""},
         source_only,
         {{"New.Inc", ten_bytes_ab}}},
        {{"a source typed in other case is found", {"-ab", "LOGO.BIN", "out.inc"}, "", ""},
         source_only,
         {{"out.inc", ten_bytes_ab}}},
        {{"a directory typed in other case is found", {"-ab", "logo.bin", "SUB/Out.Inc"}, "", ""},
         with_subdirectory,
         {{"sub/Out.Inc", ten_bytes_ab}}},
        {{"a backslash separates directories", {"-ab", "logo.bin", "sub\\out.inc"}, "", ""},
         with_subdirectory,
         {{"sub/out.inc", ten_bytes_ab}}},
    });
}

// Standard output says nothing of it, as on DOS; standard error names the
// file as typed and the failure, and the status is its number.
TEST(Data2srcDestination, DestinationThatCannotBeWrittenIsLeftAloneAndNamedOnStandardError) {
    // Whether the question appears depends on what is found under the name. A missing directory, a
    // missing drive or a directory in the file's place ends the run at once, with a y left unread.
    // A read-only file is an ordinary existing file, so it is asked about first and then fails to
    // open.
    run_scenes({
        {{"missing directory: no question, no file", {"-ab", "logo.bin", "nodir/logo.inc"}, "y\n", "", 3,
          "DATA2SRC: nodir/logo.inc: path not found\n"},
         source_only,
         {}},
        {{"read-only destination: asked, then nothing written", {"-ab", "logo.bin", "logo.inc"}, "y\n",
          warning + question, 5, "DATA2SRC: logo.inc: access denied\n"},
         read_only_destination,
         {}},
        {{"a directory as destination: not asked, nothing written", {"-ab", "logo.bin", "out.inc"}, "y\n", "", 5,
          "DATA2SRC: out.inc: access denied\n"},
         directory_as_destination,
         {}},
        {{"destination on a drive that does not exist", {"-ab", "logo.bin", "D:\\logo.inc"}, "y\n", "", 3,
          "DATA2SRC: D:\\logo.inc: path not found\n"},
         source_only,
         {}},
        // A name with a separator at its end names a directory, which is
        // not there: the path is not found, as DOS says.
        {{"a trailing backslash after the source's name: no question, no file", {"-ab", "logo.bin", "logo.bin\\"},
          "y\n", "", 3, "DATA2SRC: logo.bin\\: path not found\n"},
         source_only,
         {}},
        {{"a trailing / after an existing destination's name: no question, the file kept",
          {"-ab", "logo.bin", "logo.inc/"}, "y\n", "", 3, "DATA2SRC: logo.inc/: path not found\n"},
         source_and_destination,
         {}},
        {{"a trailing backslash after a name that does not exist", {"-ab", "logo.bin", "sub\\f.inc\\"}, "y\n", "", 3,
          "DATA2SRC: sub\\f.inc\\: path not found\n"},
         with_subdirectory,
         {}},
    });
}

// A source that is a stream is read to its end and converted in the
// layout of a file: the output of each kind of stream is the output of the
// same bytes in a regular file, and the formatter's above.
TEST(Data2srcStreams, EveryKindOfStreamConvertsAsTheFileWould) {
    // /dev/stdin, FIFOs and /dev/fd names are the POSIX host's streams.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    using tool_test::StreamKind;
    // The name of a kind goes into the failure message. The program is given whatever path stands
    // for the stream through the {source} placeholder in its arguments.
    const std::vector<std::pair<std::string, StreamKind>> kinds = {
        {"piped standard input as /dev/stdin", StreamKind::piped_standard_input},
        {"a FIFO written after the program started", StreamKind::fifo},
        {"a process substitution", StreamKind::process_substitution},
    };
    // Taken from the program's own header, so the lengths below still straddle its blocks if the
    // block size is changed.
    constexpr std::size_t block = datainc::source_block_size;
    // Nothing; a line; more than a pipe holds; blocks and a short end.
    const std::vector<std::string> sources = {"", ten_bytes, tool_test::random_bytes(70000, 31),
                                              tool_test::random_bytes(2 * block + 3, 32)};
    // The smallest and the largest element, and one of each style. The longest source has an odd
    // number of bytes whatever the block size, so -pd also has to finish a doubleword that the
    // stream cuts short.
    const std::vector<std::pair<std::string, int>> commands = {{"-ab", 1}, {"-pd", 4}};
    for (const std::string& source : sources) {
        for (const auto& [command, element_bytes] : commands) {
            const std::string of = command + " of " + std::to_string(source.size()) + " bytes";
            ScratchDir dir;
            tool_test::write_file(dir / "in.bin", source);
            // The regular file is converted first, and its output is the yardstick for the three
            // streams.
            ToolCase from_file{of + " from a file", {command, "in.bin", "out.inc"}, "", "", 0, ""};
            EXPECT_TRUE(tool_test::matches(from_file, tool_test::run_tool(program, from_file, dir.path())));
            const std::string file_output = tool_test::read_file(dir / "out.inc");
            // Checked against expected_include() as well, or a mistake common to files and streams
            // would go unnoticed. The second character of the command gives the style: p in -pd, a
            // in -ab.
            EXPECT_TRUE(file_output == expected_include(source, element_bytes, command[1] == 'p')) << of;
            // Left in place, out.inc would make the next run ask its question, and these rows
            // expect empty standard output.
            fs::remove(dir / "out.inc");
            for (const auto& [kind_name, kind] : kinds) {
                // The time limit turns a program that never notices the end of its stream into a
                // failed row instead of a hung suite.
                ToolCase row{of + " from " + kind_name, {command, "{source}", "out.inc"}, "", "", 0, "",
                             tool_test::User::caller, std::chrono::seconds(10)};
                EXPECT_TRUE(tool_test::matches(row, tool_test::run_with_stream_source(program, row, source, kind,
                                                                                         dir.path())));
                // The comparison is made inside EXPECT_TRUE so that a mismatch prints the row's
                // name and not two long include files.
                EXPECT_TRUE(tool_test::read_file(dir / "out.inc") == file_output) << row.name << ": the output differs";
                fs::remove(dir / "out.inc");
                // With out.inc removed, only in.bin may be left, unchanged: a run that leaves any
                // other file behind fails here.
                EXPECT_EQ(describe(snapshot(dir.path())), describe({{"in.bin", source}})) << row.name;
            }
        }
    }
}

// Other names of streams and devices: /dev/fd/0, /dev/stdin redirected
// from a file, and a character device.
TEST(Data2srcStreams, StandardInputUnderItsOtherNamesAndADevice) {
    // /dev/stdin, FIFOs and /dev/fd names are the POSIX host's streams.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    const std::string source = tool_test::random_bytes(5000, 33);
    const std::string converted = expected_include(source, 1, false);
    const auto limit = std::chrono::seconds(10);
    struct Row {
        ToolCase run;
        std::string program;
        std::string output_file;
    };
    const std::vector<Row> rows = {
        {{"piped standard input as /dev/fd/0", {"-ab", "/dev/fd/0", "out.inc"}, source, "", 0, "",
          tool_test::User::caller, limit},
         program,
         converted},
        {{"/dev/stdin redirected from the file",
          {"-c", tool_test::shell_command(program) + " -ab /dev/stdin out.inc <in.bin"}, "", "", 0, "", tool_test::User::caller, limit},
         "/bin/bash",
         converted},
        {{"/dev/null: an empty include file", {"-ab", "/dev/null", "out.inc"}, "", "", 0, "", tool_test::User::caller,
          limit},
         program,
         ""},
    };
    for (const Row& row : rows) {
        ScratchDir dir;
        tool_test::write_file(dir / "in.bin", source);
        EXPECT_TRUE(tool_test::matches(row.run, tool_test::run_tool(row.program, row.run, dir.path())));
        EXPECT_EQ(describe(snapshot(dir.path())), describe({{"in.bin", source}, {"out.inc", row.output_file}}))
            << row.run.name;
    }
}

// A file whose size the system gives as 0 (those under /proc and /sys,
// made as they are read) is read to its end, as a stream is. What it
// holds is read by the test itself and converted by the test's own rule.
TEST(Data2srcStreams, AFileWhoseSizeReadsZeroIsReadToItsEnd) {
    const std::string version = tool_test::read_file("/proc/version");
    ASSERT_FALSE(version.empty());
    ASSERT_EQ(fs::file_size("/proc/version"), 0u) << "the system gives this file a size";
    // The program's own command line, which its run reads as its own.
    const std::string cmdline = program + '\0' + "-pd" + '\0' + "/proc/self/cmdline" + '\0' + "out.inc" + '\0';
    const std::vector<SceneRow> rows = {
        {{"/proc/version", {"-ab", "/proc/version", "out.inc"}, "", "", 0, ""},
         empty_directory,
         {{"out.inc", expected_include(version, 1, false)}}},
        {{"/proc/version, Pascal words", {"-pw", "/proc/version", "out.inc"}, "", "", 0, ""},
         empty_directory,
         {{"out.inc", expected_include(version, 2, true)}}},
        // Under Wine it would be Wine's own command line.
        {tool_test::on_host(tool_test::Host::posix,
                            {"/proc/self/cmdline", {"-pd", "/proc/self/cmdline", "out.inc"}, "", "", 0, ""}),
         empty_directory,
         {{"out.inc", expected_include(cmdline, 4, true)}}},
        {{"an empty file is still empty", {"-ab", "empty.bin", "out.inc"}, "", "", 0, ""},
         [](const fs::path& dir) { tool_test::write_file(dir / "empty.bin", ""); },
         {{"out.inc", ""}}},
    };
    run_scenes(rows);
}

// The question reads standard input. A source that is standard input's
// own stream leaves nothing to answer with: its bytes are never taken as
// the answer, the question meets the end of input, and nobody agreed (1).
// A source that is another stream leaves the answers where they are.
TEST(Data2srcStreams, AnExistingDestinationIsAskedAboutWhateverTheSource) {
    // /dev/stdin, FIFOs and /dev/fd names are the POSIX host's streams.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    using tool_test::StreamKind;
    const std::string source = "y\n" + tool_test::random_bytes(3000, 34);
    const std::string asked = warning + question;
    const auto limit = std::chrono::seconds(10);
    struct Row {
        ToolCase run;
        StreamKind kind;
        std::string destination;  // afterwards
    };
    const std::vector<Row> rows = {
        {{"the source is piped standard input", {"-ab", "{source}", "logo.inc"}, "", asked + cancelled, 1, no_answer,
          tool_test::User::caller, limit},
         StreamKind::piped_standard_input,
         old_destination},
        {{"a FIFO, y on standard input", {"-ab", "{source}", "logo.inc"}, "y\n", asked, 0, "",
          tool_test::User::caller, limit},
         StreamKind::fifo,
         expected_include(source, 1, false)},
        {{"a process substitution, n on standard input", {"-ab", "{source}", "logo.inc"}, "n\n", asked + cancelled, 0,
          "", tool_test::User::caller, limit},
         StreamKind::process_substitution,
         old_destination},
    };
    for (const Row& row : rows) {
        ScratchDir dir;
        tool_test::write_file(dir / "logo.inc", old_destination);
        EXPECT_TRUE(
            tool_test::matches(row.run, tool_test::run_with_stream_source(program, row.run, source, row.kind, dir.path())));
        EXPECT_EQ(describe(snapshot(dir.path())), describe({{"logo.inc", row.destination}})) << row.run.name;
    }
    // Standard input redirected from a file, named /dev/stdin: the same file.
    ScratchDir dir;
    tool_test::write_file(dir / "logo.bin", source);
    tool_test::write_file(dir / "logo.inc", old_destination);
    ToolCase redirected{"/dev/stdin redirected from the source file",
                        {"-c", tool_test::shell_command(program) + " -ab /dev/stdin logo.inc <logo.bin"}, "", asked + cancelled, 1, no_answer,
                        tool_test::User::caller, limit};
    EXPECT_TRUE(tool_test::matches(redirected, tool_test::run_tool("/bin/bash", redirected, dir.path())));
    EXPECT_EQ(describe(snapshot(dir.path())), describe({{"logo.bin", source}, {"logo.inc", old_destination}}));
}

// The ordinary Makefile rule, without wrappers: the include file is made,
// a changed source is converted again (rm -f first, so nothing is asked),
// and a failing step fails the build with the program's status and its
// line on standard error. Without rm -f, an existing file stops the build
// too: nobody answers the question.
TEST(Data2srcInABuild, TheOrdinaryMakefileRuleIsCorrectWithoutWrappers) {
    ScratchDir dir;
    // In a rule $@ is the target and $< the source, and each recipe line has to begin with a TAB.
    // The rule for gen/ leads into a directory that nobody makes, so that a step fails; the rule
    // for .keep leaves out rm -f, so that an existing target meets the question.
    tool_test::write_file(dir / "Makefile",
                          "DATA2SRC = " + tool_test::shell_command(program) + "\n"
                          "%.inc: %.bin\n"
                          "\trm -f $@\n"
                          "\t$(DATA2SRC) -ab $< $@\n"
                          "gen/%.inc: %.bin\n"
                          "\trm -f $@\n"
                          "\t$(DATA2SRC) -ab $< $@\n"
                          "%.keep: %.bin\n"
                          "\t$(DATA2SRC) -ab $< $@\n");
    // The option keeps make's lines about entering and leaving directories out of the output. The
    // commands built on this string add </dev/null, so a question could never wait for an answer.
    const std::string make = "cd '" + dir.path().string() + "' && make --no-print-directory ";
    tool_test::write_file(dir / "logo.bin", ten_bytes);
    tool_test::shell(make + "logo.inc </dev/null");
    EXPECT_EQ(tool_test::read_file(dir / "logo.inc"), ten_bytes_ab);

    const std::string changed = tool_test::random_bytes(300, 35);
    tool_test::write_file(dir / "logo.bin", changed);
    // Make compares file times, and two files written in quick succession may carry the same one.
    // Setting the source two seconds after the target makes the rebuild certain without a wait.
    fs::last_write_time(dir / "logo.bin", fs::last_write_time(dir / "logo.inc") + std::chrono::seconds(2));
    tool_test::shell(make + "logo.inc </dev/null");
    EXPECT_TRUE(tool_test::read_file(dir / "logo.inc") == expected_include(changed, 1, false))
        << "the rebuild did not replace logo.inc";

    // The 2 is make's own exit status when a recipe fails. The program's status, 3, can be read
    // only from the "Error 3" that make prints, which is looked for below.
    std::string failed = tool_test::shell(make + "gen/logo.inc </dev/null", 2);
    EXPECT_NE(failed.find(tool_test::in_host_line_ends("DATA2SRC: gen/logo.inc: path not found\n")), std::string::npos)
        << failed;
    EXPECT_NE(failed.find("gen/logo.inc] Error 3"), std::string::npos) << failed;
    // The program must not create the missing directory on its own.
    EXPECT_FALSE(fs::exists(dir / "gen"));

    // The target is given contents first and then an older time than the source, so make runs the
    // rule and the program finds a destination that exists.
    tool_test::write_file(dir / "logo.keep", old_destination);
    fs::last_write_time(dir / "logo.bin", fs::last_write_time(dir / "logo.keep") + std::chrono::seconds(2));
    failed = tool_test::shell(make + "logo.keep </dev/null", 2);
    // The three texts must follow one another without a gap: asked once, end of input, cancelled.
    // The run's status 1 then appears in make's message.
    EXPECT_NE(failed.find(warning + question + cancelled), std::string::npos) << failed;
    EXPECT_NE(failed.find("logo.keep] Error 1"), std::string::npos) << failed;
    EXPECT_EQ(tool_test::read_file(dir / "logo.keep"), old_destination);
}

// Names longer than the 255 characters of a DOS string are not cut: the
// file made is the one named.
TEST(Data2srcDestination, LongPathsAreNotCut) {
    ScratchDir dir;
    source_only(dir.path());
    const std::string part(120, 'd');
    fs::create_directories(dir / part / part);
    // The path comes to 120 + 1 + 120 + 1 + 40 + 4 = 286 characters. Its length is spread over
    // three names because a single name of more than 255 is refused by common file systems.
    const std::string name = part + "/" + part + "/" + std::string(40, 'n') + ".inc";
    ToolCase row{"a destination path of more than 255 characters", {"-ab", "logo.bin", name}, "", ""};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(program, row, dir.path())));
    // A name cut at 255 characters would put the file elsewhere or under a shorter name, and the
    // listing of the whole tree would differ.
    Files expected = {{"logo.bin", ten_bytes}, {part, "<directory>"}, {part + "/" + part, "<directory>"},
                      {name, ten_bytes_ab}};
    EXPECT_EQ(describe(snapshot(dir.path())), describe(expected));
}

// The examples worked out by hand: each element size, each style, the line
// suffix only where more data follows.
struct ContentRow {
    std::string name;
    std::string command;
    std::string source;
    // The complete file expected, line ends included.
    std::string include_file;
};

TEST(Data2srcContents, WorkedExamples) {
    // Elements are little-endian: 34h 12h is 1234h, or 4660. A short last element is filled with
    // zeros: FF FF FF becomes 00FFFFFFh, or 16777215, and so can't be negative. Doublewords are
    // signed and ten columns wide, and -2147483648 takes eleven without being cut. Sources with a
    // zero byte are given with their length, since a plain literal would end at the zero.
    const std::vector<ContentRow> rows = {
        {"ten bytes 00h..09h with -pb", "-pb", ten_bytes,
         "    0,   1,   2,   3,   4,   5,   6,   7,\r\n"
         "    8,   9\r\n"},
        {"ten bytes 00h..09h with -ab", "-ab", ten_bytes, ten_bytes_ab},
        {"34h 12h with -aw", "-aw", "\x34\x12", "\tdw\t 4660\r\n"},
        {"FF FF FF FF with -ad is -1", "-ad", "\xFF\xFF\xFF\xFF", "\tdd\t        -1\r\n"},
        {"00 00 00 80 with -ad is 11 characters", "-ad", std::string("\x00\x00\x00\x80", 4), "\tdd\t-2147483648\r\n"},
        {"5 bytes with -aw: the last byte alone", "-aw", "\x01\x02\x03\x04\x05", "\tdw\t  513,  1027,     5\r\n"},
        {"8 elements: one line without suffix", "-pb", std::string(8, '\xFF'),
         "  255, 255, 255, 255, 255, 255, 255, 255\r\n"},
        {"9 elements: two lines, the first with suffix", "-pw",
         std::string("\x00\x00\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00\x07\x00\x08\x00", 18),
         "      0,     1,     2,     3,     4,     5,     6,     7,\r\n"
         "      8\r\n"},
        {"words never print negative", "-aw", std::string("\xFF\xFF\x00\x80", 4), "\tdw\t65535, 32768\r\n"},
        {"a short last doubleword is positive", "-pd", "\xFF\xFF\xFF\x7F\xFF\xFF\xFF",
         "  2147483647,   16777215\r\n"},
        {"an empty source gives an empty file", "-ad", "", ""},
    };
    for (const ContentRow& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        tool_test::write_file(dir / "in.bin", row.source);
        ToolCase run{row.name, {row.command, "in.bin", "out.inc"}, "", ""};
        EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, dir.path())));
        // The source is part of the comparison, so a run that altered in.bin would fail too.
        EXPECT_EQ(describe(snapshot(dir.path())), describe({{"in.bin", row.source}, {"out.inc", row.include_file}}));
    }
}

// Random data of lengths around a line and around 64 KiB, through all six
// commands, against the formatter above.
TEST(Data2srcContents, RandomSourcesOfManyLengthsMatchAnIndependentFormatter) {
    struct Command {
        std::string text;
        int element_bytes;
        bool pascal;
    };
    // All six commands with what expected_include() needs to know of each: the element size in
    // bytes and the style.
    const std::vector<Command> commands = {{"-ab", 1, false}, {"-aw", 2, false}, {"-ad", 4, false},
                                           {"-pb", 1, true},  {"-pw", 2, true},  {"-pd", 4, true}};
    // Around a line, and around the blocks in which the source is read.
    constexpr std::size_t block = datainc::source_block_size;
    // 31, 32 and 33 lie around one full line of doublewords, 8 * 4 = 32 bytes. The lengths around
    // the block size bring out mistakes where a line or an element continues from one block into
    // the next, and 2 * block + 3 does so with a short element at the end.
    const std::vector<std::size_t> lengths = {1, 3, 7, 31, 32, 33, 1001, block - 1, block, block + 1, block + 3,
                                              2 * block + 3};
    ScratchDir dir;
    for (std::size_t length : lengths) {
        // The length is also the seed, so each length has its own data and a failure can be
        // repeated.
        const std::string source = tool_test::random_bytes(length, static_cast<unsigned>(length));
        tool_test::write_file(dir / "in.bin", source);
        for (const Command& command : commands) {
            const std::string name = command.text + " of " + std::to_string(length) + " random bytes";
            SCOPED_TRACE(name);
            // One scratch directory serves all the runs, so the previous output has to go or the
            // program would ask about it. On the first pass there is nothing to remove, which
            // fs::remove() doesn't treat as an error.
            fs::remove(dir / "out.inc");
            ToolCase run{name, {command.text, "in.bin", "out.inc"}, "", ""};
            EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, dir.path())));
            const std::string got = tool_test::read_file(dir / "out.inc");
            const std::string expected = expected_include(source, command.element_bytes, command.pascal);
            // The sizes are compared first, as two numbers that are easy to read; the contents
            // follow as a plain yes or no, which keeps long texts out of the report.
            EXPECT_EQ(got.size(), expected.size());
            EXPECT_TRUE(got == expected) << name << ": the include file differs";
            EXPECT_TRUE(tool_test::read_file(dir / "in.bin") == source) << name << ": the source changed";
        }
    }
}

TEST(Data2srcDestination, FullDiskKeepsWhatFittedAndEndsWith101) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
    ScratchDir dir;
    // A full line of -ab is 44 characters: 4 for the TABs and db, 38 for eight numbers and their
    // separators, 2 for the line end. 100000 bytes make 12500 lines, or 550000 characters.
    const std::string source = tool_test::random_bytes(100000, 7);
    tool_test::write_file(dir / "logo.bin", source);
    // Destroyed before dir, which holds the mount point, because it is declared after it.
    tool_test::SmallDisk disk(dir / "disk");
    tool_test::require_mounted(disk);
    if (!disk.mounted()) return;

    // The destination is new, so nothing is asked and standard output stays empty; the failure
    // shows only in the status and on standard error.
    ToolCase row{"a destination on a full disk", {"-ab", "logo.bin", "disk/logo.inc"}, "", "", 101,
                 "DATA2SRC: disk/logo.inc: disk write error\n"};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(program, row, dir.path())));
    const std::string complete = expected_include(source, 1, false);
    // A guard on the test itself: if the output were small enough to fit, the run would succeed
    // and the checks below would mean nothing.
    ASSERT_GT(complete.size(), 64u * 1024u) << "the source must overflow the disk";
    const std::string got = tool_test::read_file(dir / "disk" / "logo.inc");
    EXPECT_GT(got.size(), 0u) << "what fitted must be kept";
    EXPECT_LT(got.size(), complete.size());
    // The part that was kept must match the full output from its first character on, so neither a
    // gap nor foreign bytes may stand in front of the point where the disk ran out.
    EXPECT_TRUE(complete.compare(0, got.size(), got) == 0) << "the destination is not a prefix of the full output";
    EXPECT_TRUE(tool_test::read_file(dir / "logo.bin") == source);
}

// Standard output that fails (a full device, a closed pipe) silences the
// messages only: the destination the user agreed to replace is still
// written in full, and the run ends with 0, not with a signal.
TEST(Data2srcOverwrite, FailingStandardOutputStillWritesTheDestinationInFull) {
    struct Row {
        const char* name;
        // Together with the text behind it, this encloses the program's command line within a
        // larger bash command that also feeds it the answer y.
        const char* before;  // shell text in front of the program
        const char* after;   // and behind it
    };
    // In the second row true exits at once while the subshell still sleeps, so the pipe has lost
    // its reader when the program writes. The exec makes the program take the subshell's place, so
    // a death by signal would reach pipefail as its own status. In the third row descriptor 1 is
    // free, and POSIX gives the next file opened the lowest free number.
    const Row rows[] = {
        {"a full device", "", " >/dev/full"},
        // The reader is gone before the program writes anything.
        {"a closed pipe", "(sleep 0.3; exec ", ") | true"},
        // Not even open: the source must not take its place.
        {"a closed standard output", "", " >&-"},
    };
    for (const Row& row : rows) {
        ScratchDir dir;
        const std::string source = tool_test::random_bytes(100000, 11);
        tool_test::write_file(dir / "logo.bin", source);
        tool_test::write_file(dir / "logo.inc", old_destination);
        // shell() fails the test unless the pipeline ends with 0; pipefail
        // makes that the program's own status.
        tool_test::shell("cd '" + dir.path().string() + "' && bash -c \"set -o pipefail; printf 'y\\n' | " +
                         row.before + tool_test::shell_command(program) + " -ab logo.bin logo.inc" + row.after + "\"");
        // The source is far larger than one line or message, so a run that stopped early on the
        // failed output would leave an incomplete file.
        EXPECT_TRUE(tool_test::read_file(dir / "logo.inc") == expected_include(source, 1, false))
            << row.name << ": logo.inc is not the complete conversion";
        EXPECT_TRUE(tool_test::read_file(dir / "logo.bin") == source) << row.name;
    }
}

// No standard input at all is the end of input: a refusal (1). The source,
// opened first, must not be read as the answer.
TEST(Data2srcOverwrite, AClosedStandardInputRefuses) {
    ScratchDir dir;
    // With descriptor 0 closed, the first file opened on a POSIX host gets that number. Were the
    // question then read from it, this source would answer y and the destination would be lost.
    const std::string source = "y\n" + tool_test::random_bytes(1000, 12);
    tool_test::write_file(dir / "logo.bin", source);
    tool_test::write_file(dir / "logo.inc", old_destination);
    // The shell's <&- closes standard input instead of redirecting it, and 1 is the status that
    // shell() is told to expect.
    std::string output =
        tool_test::shell("cd '" + dir.path().string() + "' && " + tool_test::shell_command(program) + " -ab logo.bin logo.inc <&-", 1);
    // The output holds both streams: the question and the cancellation first, then the line on
    // standard error with the line end of the host.
    EXPECT_EQ(tool_test::escaped(output),
              tool_test::escaped(warning + question + cancelled + tool_test::in_host_line_ends(no_answer)));
    EXPECT_EQ(describe(snapshot(dir.path())), describe({{"logo.bin", source}, {"logo.inc", old_destination}}));
}

// Ctrl-C as the POSIX host gives it: SIGINT, which then ends the program
// itself, so that a shell sees it. (A Windows console's Ctrl-C is tested
// on a terminal, with the other confirming programs.)
TEST(Data2srcOverwrite, CtrlCAtTheQuestionEndsBySigintAndLeavesTheDestination) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    ScratchDir dir;
    source_and_destination(dir.path());
    // The program stays running with its standard input open, so it waits at the question instead
    // of meeting the end of input.
    tool_test::RunningTool tool(program, {"-ab", "logo.bin", "logo.inc"}, dir.path());
    const std::string asked = warning + question;
    // The signal may be sent only once the question has been shown; sent earlier, it could end the
    // program before it got there, and the test would say nothing about the question.
    EXPECT_EQ(tool.read_until(asked), asked);
    tool.send_signal(SIGINT);
    ToolResult result = tool.wait();
    // The run must end by the signal itself and not by an exit status that stands for it: a shell
    // stops a script on the first but may carry on after the second.
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(result.errors, "") << "Ctrl-C ends the run without a message";
    // The comparison covers the whole output, so the cancellation message that follows a typed n
    // must be absent here.
    EXPECT_EQ(tool_test::escaped(result.output), tool_test::escaped(asked)) << "nothing may follow the question";
    EXPECT_EQ(describe(snapshot(dir.path())), describe({{"logo.bin", ten_bytes}, {"logo.inc", old_destination}}));
}

// Text as words without blanks, TABs or line ends: what a console shows,
// however it draws TABs, wraps long lines or redraws a line.
std::string without_blanks(const std::string& text) {
    std::string kept;
    // The text read from the console and the text expected both pass through here, so "\tdb\t  0,
    // 1" is compared as "db0,1" on both sides. Digits, commas and their order still have to agree.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') kept += c;
    return kept;
}

// A device given as the destination on Windows: the console (CON) is
// opened for writing only, so after the answer Y the include text is shown
// on the console, the answer typed there or taken from redirected input.
// (Under Wine the console is the terminal the program runs on. Without a
// display, Wine's console shows nothing for about 10 s after the first
// key typed, hence the longer silence allowed.)
TEST(Data2srcDevices, TheConsoleAsTheDestinationShowsTheIncludeAfterY) {
    if (!tool_test::require_host(tool_test::Host::windows)) return;
    ScratchDir dir;
    source_only(dir.path());
    const std::string asked = warning + question;
    // The 40 seconds leave room for the silence of about ten described above.
    tool_test::TerminalSession terminal(program, {"-ab", "logo.bin", "CON"}, dir.path(), std::chrono::seconds(40));
    // Stops the test if the question doesn't come, because a key typed at any other moment would
    // prove nothing.
    ASSERT_EQ(tool_test::escaped(terminal.read_until(asked)), tool_test::escaped(asked));
    // The Enter key of a terminal sends a carriage return, not a line feed.
    terminal.type("y\r");
    tool_test::TerminalRun typed = terminal.wait();
    EXPECT_EQ(typed.status, 0);
    // Only the end of the output is compared, since the console may repeat or redraw what came
    // before. The y between the question and the include text is the echo of the key typed.
    EXPECT_TRUE(without_blanks(typed.output).ends_with(without_blanks(question + "y" + ten_bytes_ab)))
        << tool_test::escaped(typed.output);

    // With the answer coming through a pipe nothing is echoed, so the text expected below has no y
    // after the question.
    tool_test::TerminalRun redirected =
        tool_test::run_shell_on_terminal("echo y| " + tool_test::shell_command(program) + " -ab logo.bin CON", dir.path());
    EXPECT_EQ(redirected.status, 0);
    EXPECT_TRUE(without_blanks(redirected.output).ends_with(without_blanks(question + ten_bytes_ab)))
        << tool_test::escaped(redirected.output);
    // CON must be taken as the device: no file of that name may appear in the directory.
    EXPECT_EQ(describe(snapshot(dir.path())), describe({{"logo.bin", ten_bytes}}));
}

// The data writer streams: memory does not grow with the source. The
// sources are sparse, so they take no disk space.
TEST(Data2srcMemory, OneGibibyteSourceStaysInASmallFixedFootprint) {
    // Under Wine the footprint measured would be Wine's.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
#ifdef DOS_TOOLS_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory hides the program's own footprint; the plain build measures it";
#endif
    ScratchDir dir;
    // Runs one conversion of a source of the given size, returns the peak of resident memory in
    // KiB and passes the time taken back through seconds.
    auto peak_of = [&](const std::string& name, std::uintmax_t size, double& seconds) {
        tool_test::write_file(dir / name, "");
        // Extending an empty file gives zeros to read without writing them, which is how a source
        // of 1 GiB can be had at once.
        fs::resize_file(dir / name, size);
        // The include text is about five and a half times the source, 44 characters for 8 bytes,
        // so it goes to /dev/null. That name exists, hence the question and the y.
        ToolCase row{name + " into /dev/null", {"-ab", name, "/dev/null"}, "y\n", warning + question};
        auto start = std::chrono::steady_clock::now();
        ToolResult result = tool_test::run_tool_measuring_memory(program, row, dir.path());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(tool_test::matches(row, result));
        EXPECT_EQ(fs::file_size(dir / name), size) << "the source changed";
        return result.peak_resident_kib;
    };
    double small_seconds = 0, large_seconds = 0;
    // The small run gives the footprint of the program as such; the large one has 1024 times the
    // data, so what grows with the source shows in the difference.
    long small = peak_of("small.bin", std::uintmax_t{1} << 20, small_seconds);
    long large = peak_of("large.bin", std::uintmax_t{1} << 30, large_seconds);
    std::cout << "peak resident: 1 MiB source " << small << " KiB (" << small_seconds << " s), 1 GiB source " << large
              << " KiB (" << large_seconds << " s)\n";
    ::testing::Test::RecordProperty("peak_kib_1mib", std::to_string(small));
    ::testing::Test::RecordProperty("peak_kib_1gib", std::to_string(large));
    ::testing::Test::RecordProperty("seconds_1gib", std::to_string(large_seconds));
    // A measurement that failed and gave 0 would slip under both of the limits that follow.
    EXPECT_GT(large, 0) << "no peak was measured";
    // The values are in KiB, so this limit is 8 MiB.
    EXPECT_LT(large, 8 * 1024);
    // At most 1 MiB of growth for 1023 MiB more data. A program that held its source in memory
    // would go past this by far, while small differences between two runs stay within it.
    EXPECT_LE(large - small, 1024);
}

// Nor does the memory the program asks for: under the smallest limit of
// the address space (ulimit -v, in steps of 64 KiB) at which a 2-byte
// source converts, and under every limit up to 16 MiB above it, a source
// of 4 MiB, whose text takes many blocks, converts too, whole. (A limit
// is not only too small or large enough: one that leaves room for a
// thread's stack but not for more blocks would end a run half way.)
TEST(Data2srcMemory, ALargeSourceConvertsUnderTheAddressSpaceLimitOfASmallOne) {
    // An address-space limit leaves Wine itself no room to start.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
#ifdef DOS_TOOLS_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, which no address-space limit leaves room for";
#endif
    ScratchDir dir;
    const std::string large = tool_test::random_bytes(4 << 20, 4);
    tool_test::write_file(dir / "two.bin", "\x34\x12");
    tool_test::write_file(dir / "large.bin", large);
    auto run_limited = [&](long kib, const std::string& source) {
        fs::remove(dir / "out.inc");
        return tool_test::shell("cd '" + dir.path().string() + "' && (ulimit -v " + std::to_string(kib) + "; '" +
                                program + "' -ab " + source + " out.inc </dev/null; echo \"exit $?\")");
    };
    long limit = 0;
    for (long kib = 1024; kib <= 256 * 1024 && limit == 0; kib += 64)
        if (run_limited(kib, "two.bin") == "exit 0\n" && tool_test::read_file(dir / "out.inc") == "\tdb\t 52,  18\r\n")
            limit = kib;
    ASSERT_GT(limit, 0) << "the 2-byte source did not convert under any limit up to 256 MiB";
    const std::string text = expected_include(large, 1, false);
    for (long kib = limit; kib <= limit + 16 * 1024; kib += 1024) {
        EXPECT_EQ(run_limited(kib, "large.bin"), "exit 0\n") << "under a limit of " << kib << " KiB";
        EXPECT_TRUE(tool_test::read_file(dir / "out.inc") == text) << "under a limit of " << kib << " KiB";
    }
}

}  // namespace
