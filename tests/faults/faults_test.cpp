// The programs that confirm before they replace a file, under failing
// systems: a disk that fills, a file-size limit, an output that cannot be written, standard
// output that cannot be written, Ctrl-C at the question on a real
// terminal, and standard input that ends before an answer. Each program
// must never lose or half-write a file the user did not agree to replace,
// and must end with a status that tells what happened: the failure number
// of a failing output, with a line on standard error since its messages
// are silent on it, 1 when nobody answered, death by SIGINT for Ctrl-C
// (255 on Windows).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/terminal.hpp"
#include "tests/support/tool_test.hpp"
#include "tests/tune/s3m_builder.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::ScratchDir;
using tool_test::ToolCase;

const std::string warning = "WARNING: Output file already exists. ";
const std::string question = "Overwrite? [Y]es, [N]o: ";
const std::string old_output = "old contents\r\n";

// Whether the existence test finds a read-only output: it opens it for
// reading (the question is asked, then the create fails), or for reading
// and writing (it counts as absent).
enum class ReadOnlyOutput { asked_about, absent };

// One confirming program and a run of it whose output is larger than the
// small disk (64 KiB).
struct ConfirmingProgram {
    std::string label;  // also the name on its standard-error lines
    std::string path;
    std::vector<std::string> args;                  // "{out}" is the output file
    std::function<void(const fs::path&)> prepare;  // writes its input files
    std::string refusal;                            // the text after a "no"
    ReadOnlyOutput read_only_output;
    friend std::ostream& operator<<(std::ostream& out, const ConfirmingProgram& p) { return out << p.label; }
};

void large_source(const fs::path& dir) { tool_test::write_file(dir / "logo.bin", tool_test::random_bytes(100000, 21)); }
void nothing(const fs::path&) {}

// 31 patterns of 9 channels: a tune file of 336 + 31 x 2880 bytes.
void large_song(const fs::path& dir) {
    tune_test::Song song;
    song.name = "fault song";
    song.orders = {30, 255};
    song.patterns.resize(31);
    song.patterns[0].rows = {{0, {{8, tune_test::NoteField{0x40, 1}, std::nullopt, std::nullopt}}}};
    tool_test::write_file(dir / "song.s3m", tune_test::build_s3m(song).bytes);
}

const std::vector<std::string> sine_args = {"-ab", "{out}", "20000", "0", "255", "1", "0", "360"};

const ConfirmingProgram programs[] = {
    {"DATA2SRC", DATA2SRC, {"-ab", "logo.bin", "{out}"}, large_source, "ERROR: Operation cancelled.\r\n",
     ReadOnlyOutput::asked_about},
    {"WAVETAB", WAVETAB, sine_args, nothing, "ERROR: Operation cancelled.\r\n", ReadOnlyOutput::asked_about},
    {"WAVESTEP", WAVESTEP, sine_args, nothing, "ERROR: Operation cancelled.\r\n", ReadOnlyOutput::asked_about},
    {"TUNECONV", TUNECONV, {"song.s3m", "{out}"}, large_song, "Operation cancelled.\r\n", ReadOnlyOutput::absent},
};

class Faults : public ::testing::TestWithParam<ConfirmingProgram> {
protected:
    // The program's arguments with the output at `out` (relative to the
    // scratch directory).
    std::vector<std::string> args_for(const std::string& out) const {
        std::vector<std::string> args = GetParam().args;
        for (std::string& arg : args)
            if (arg == "{out}") arg = out;
        return args;
    }

    // A directory with the program's input, and the output file's bytes
    // when the program writes it on a disk with room (the reference that
    // a cut output must be the beginning of).
    std::string prepare_and_write_in_full(const fs::path& dir) const {
        GetParam().prepare(dir);
        ToolCase row{"in full", args_for("full.out"), "", ""};
        EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(GetParam().path, row, dir)));
        std::string full = tool_test::read_file(dir / "full.out");
        fs::remove(dir / "full.out");
        EXPECT_GT(full.size(), 64u * 1024u) << "the run must overflow the small disk";
        return full;
    }

    // The line on standard error for a failure of the output file.
    std::string failure_line(const std::string& file, const std::string& words) const {
        return GetParam().label + ": " + file + ": " + words + "\n";
    }

    void run_and_expect_untouched(const ScratchDir& dir, const ToolCase& row) const {
        tool_test::Files before = tool_test::snapshot(dir.path());
        EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(GetParam().path, row, dir.path())));
        EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())), tool_test::describe(before)) << row.name;
    }
};

TEST_P(Faults, ADiskThatFillsKeepsWhatFittedAndTheRunEndsWith101) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
    ScratchDir dir;
    const std::string full = prepare_and_write_in_full(dir.path());
    tool_test::SmallDisk disk(dir / "disk");
    tool_test::require_mounted(disk);
    if (!disk.mounted()) return;

    ToolCase row{"the output on a full disk", args_for("disk/out.inc"), "", "", 101,
                 failure_line("disk/out.inc", "disk write error")};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(GetParam().path, row, dir.path())));
    const std::string got = tool_test::read_file(dir / "disk" / "out.inc");
    EXPECT_GT(got.size(), 0u) << "what fitted must be kept";
    EXPECT_LT(got.size(), full.size());
    EXPECT_TRUE(full.compare(0, got.size(), got) == 0) << "the output is not the beginning of the full one";
}

// A file-size limit (ulimit -f) makes the write that crosses it short, as
// a full disk does: the program is not killed by the limit's signal, and
// the output holds exactly the bytes up to the limit.
TEST_P(Faults, AFileSizeLimitKeepsWhatFittedAndTheRunEndsWith101AsOnAFullDisk) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;  // Windows has no such limit
    ScratchDir dir;
    const std::string full = prepare_and_write_in_full(dir.path());
    const std::size_t limit = 5000;  // not a multiple of any block size the programs write in
    ToolCase row{"the output under a file-size limit", args_for("out.inc"), "", "", 101,
                 failure_line("out.inc", "disk write error")};
    row.file_size_limit = limit;
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(GetParam().path, row, dir.path())));
    EXPECT_EQ(tool_test::escaped(tool_test::read_file(dir / "out.inc")), tool_test::escaped(full.substr(0, limit)));
}

TEST_P(Faults, AnOutputThatCannotBeWrittenIsLeftAloneAndNamedOnStandardError) {
    ScratchDir dir;
    GetParam().prepare(dir.path());
    run_and_expect_untouched(dir, {"a missing directory", args_for("none/out.inc"), "", "", 3,
                                   failure_line("none/out.inc", "path not found")});
    // A trailing separator names a directory, which is not there: whether
    // the name is nobody's or a file's, the path is not found.
    run_and_expect_untouched(dir, {"a trailing backslash after a name that does not exist", args_for("out.inc\\"), "",
                                   "", 3, failure_line("out.inc\\", "path not found")});
    tool_test::write_file(dir / "out.inc", old_output);
    run_and_expect_untouched(dir, {"a trailing / after an existing output's name", args_for("out.inc/"), "y\n", "", 3,
                                   failure_line("out.inc/", "path not found")});

    fs::permissions(dir / "out.inc", fs::perms(0444));
    // Asked about or not, the create fails and nothing is written.
    const std::string asked = GetParam().read_only_output == ReadOnlyOutput::asked_about ? warning + question : "";
    run_and_expect_untouched(dir, {"a read-only output file", args_for("out.inc"), "y\n", asked, 5,
                                   failure_line("out.inc", "access denied")});
}

TEST_P(Faults, AReadOnlyDirectoryIsLeftAloneAndNamedOnStandardError) {
    ScratchDir dir;
    GetParam().prepare(dir.path());
    // Root writes into any directory whatever its mode, so as root the
    // directory is a write-protected disk instead.
    std::optional<tool_test::SmallDisk> disk;
    if (::geteuid() == 0) {
        disk.emplace(dir / "locked", tool_test::DiskAccess::read_only);
        tool_test::require_mounted(*disk);
        if (!disk->mounted()) return;
    } else {
        fs::create_directory(dir / "locked");
        fs::permissions(dir / "locked", fs::perms(0555));
    }
    const bool write_protected = disk.has_value();
    // The POSIX host's write-protected mount: Wine reports it as access
    // denied (5), where Windows reports a write-protected disk (150).
    if (write_protected && !tool_test::require_host(tool_test::Host::posix)) return;
    run_and_expect_untouched(dir, {"a read-only directory", args_for("locked/out.inc"), "", "",
                                   write_protected ? 150 : 5,
                                   failure_line("locked/out.inc",
                                                write_protected ? "disk is write-protected" : "access denied")});
}

// The question cannot be shown, but the user's answer stands: the output
// is replaced in full and the run ends with 0, not with a signal.
TEST_P(Faults, StandardOutputThatCannotBeWrittenStillGivesTheWholeOutput) {
    struct Row {
        const char* name;
        const char* before;  // shell text in front of the program
        const char* after;   // and behind it
    };
    const Row rows[] = {
        {"a full device", "", " >/dev/full"},
        {"a closed pipe", "(sleep 0.3; exec ", ") | true"},
    };
    ScratchDir dir;
    const std::string full = prepare_and_write_in_full(dir.path());
    for (const Row& row : rows) {
        tool_test::write_file(dir / "out.inc", old_output);
        std::string command = tool_test::shell_command(GetParam().path);
        for (const std::string& arg : args_for("out.inc")) command += " '" + arg + "'";
        // shell() fails the test unless the pipeline ends with 0; pipefail
        // makes that the program's own status.
        tool_test::shell("cd '" + dir.path().string() + "' && bash -c \"set -o pipefail; printf 'y\\n' | " +
                         row.before + command + row.after + "\"");
        EXPECT_TRUE(tool_test::read_file(dir / "out.inc") == full) << row.name << ": the output is not complete";
    }
}

// --help and --version are asked only for their text: standard output
// that cannot take it ends the run with the failure's number and a line,
// in every program (HUEDUMP tells its usage text's failure as its
// messages' one).
TEST(FaultsOfTheOptions, HelpAndVersionThatCannotBeWrittenEndWithTheFailure) {
    struct Program {
        const char* name;
        const char* path;
        const char* help_line;  // on standard error after "NAME: standard output: <reason> "
    };
    const Program five[] = {
        {"DATA2SRC", DATA2SRC, "(writing the help text)"}, {"WAVETAB", WAVETAB, "(writing the help text)"},
        {"WAVESTEP", WAVESTEP, "(writing the help text)"}, {"TUNECONV", TUNECONV, "(writing the help text)"},
        {"HUEDUMP", HUEDUMP, "(writing a message)"},
    };
    struct Row {
        const char* name;
        const char* before;  // shell text in front of the program
        const char* after;   // and behind it
        const char* status;
        const char* reason;
    };
    const Row rows[] = {
        {"a full device", "", " >/dev/full", "101", "disk write error"},
        {"a closed pipe", "(sleep 0.3; exec ", ") | true", "162", "general failure"},
    };
    for (const Program& program : five)
        for (const Row& row : rows)
            for (const std::string option : {"--help", "--version"}) {
                ScratchDir dir;
                const std::string output = tool_test::shell(
                    "cd '" + dir.path().string() + "' && bash -c \"set -o pipefail; " + row.before +
                    tool_test::shell_command(program.path) + " " + option + row.after + "; echo status \\$?\"");
                const std::string doing = option == "--help" ? program.help_line : "(writing the version)";
                EXPECT_EQ(output, tool_test::in_host_line_ends(std::string(program.name) + ": standard output: " +
                                                               row.reason + " " + doing + "\n") +
                                      "status " + row.status + "\n")
                    << program.name << " " << option << ", " << row.name;
                EXPECT_TRUE(fs::is_empty(dir.path())) << program.name << " " << option << ": a file was made";
            }
}

// Ctrl-C ends a POSIX program by SIGINT, so that the shell sees it; a
// Windows console program ends with 255.
TEST_P(Faults, CtrlCAtTheQuestionOnATerminalEndsTheProgramAndLeavesTheOutput) {
    ScratchDir dir;
    GetParam().prepare(dir.path());
    tool_test::write_file(dir / "out.inc", old_output);
    tool_test::Files before = tool_test::snapshot(dir.path());
    tool_test::TerminalSession terminal(GetParam().path, args_for("out.inc"), dir.path());
    const std::string asked = warning + question;
    ASSERT_EQ(tool_test::escaped(terminal.read_until(asked)), tool_test::escaped(asked));
    terminal.type("\x03");
    tool_test::TerminalRun run = terminal.wait();
    if (tool_test::host_under_test == tool_test::Host::posix) {
        EXPECT_EQ(run.signal, SIGINT);
    } else {
        EXPECT_EQ(run.status, 255);
    }
    EXPECT_EQ(tool_test::escaped(run.output), tool_test::escaped(asked)) << "nothing may follow the question";
    EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())), tool_test::describe(before));
}

// Nobody agreed: a refusal, 1.
TEST_P(Faults, StandardInputThatEndsBeforeAnAnswerRefuses) {
    ScratchDir dir;
    GetParam().prepare(dir.path());
    tool_test::write_file(dir / "out.inc", old_output);
    const std::string refused = warning + question + GetParam().refusal;
    const std::string no_answer =
        GetParam().label + ": out.inc: exists, and standard input ended before an answer; left as it was (--yes replaces it)\n";
    run_and_expect_untouched(dir, {"no input at all", args_for("out.inc"), "", refused, 1, no_answer});
    run_and_expect_untouched(dir, {"only answers that are neither yes nor no", args_for("out.inc"), "x\n\nmaybe",
                                   warning + question + question + question + question + GetParam().refusal, 1,
                                   no_answer});
}

// A shell command line of the program with the output `out` (shell text,
// not quoted) and --yes in front when asked.
std::string command_line(const ConfirmingProgram& program, const std::string& out, bool yes) {
    std::string command = tool_test::shell_command(program.path) + (yes ? " --yes" : "");
    for (const std::string& arg : program.args) command += " " + (arg == "{out}" ? out : "'" + arg + "'");
    return command;
}

// Ctrl-C in the first run of a shell loop stops the loop: the program ends
// by SIGINT, so bash, which waits for it, ends by SIGINT too. (A program
// that exits with a status instead tells bash it handled the key, and the
// loop goes on.) The POSIX host's rule.
TEST_P(Faults, CtrlCStopsAShellLoopThatRunsTheProgram) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    ScratchDir dir;
    GetParam().prepare(dir.path());
    tool_test::write_file(dir / "out1.inc", old_output);
    tool_test::write_file(dir / "out2.inc", old_output);
    tool_test::Files before = tool_test::snapshot(dir.path());
    const std::string loop = "for out in out1.inc out2.inc; do " + command_line(GetParam(), "\"$out\"", false) +
                             "; done; echo the loop went on";
    tool_test::TerminalSession terminal("/bin/bash", {"-c", loop}, dir.path());
    const std::string asked = warning + question;
    ASSERT_EQ(tool_test::escaped(terminal.read_until(asked)), tool_test::escaped(asked));
    terminal.type("\x03");
    tool_test::TerminalRun run = terminal.wait();
    EXPECT_EQ(tool_test::escaped(run.output), tool_test::escaped(asked)) << "the loop went on after Ctrl-C";
    EXPECT_EQ(run.signal, SIGINT);
    EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())), tool_test::describe(before));
}

INSTANTIATE_TEST_SUITE_P(ConfirmingPrograms, Faults, ::testing::ValuesIn(programs),
                         [](const auto& info) { return info.param.label; });

}  // namespace

namespace {

// A Makefile whose rules replace existing outputs with --yes, run by make
// -j8 at a terminal: every rule runs at once, none asks, and each output
// is replaced in full.
TEST(FaultsInABuild, ParallelRulesWithYesReplaceExistingOutputsWithoutAQuestion) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    ScratchDir dir;
    std::string makefile = "all:";
    for (const ConfirmingProgram& program : programs) makefile += " " + program.label + ".out";
    makefile += "\n";
    for (const ConfirmingProgram& program : programs) {
        program.prepare(dir.path());
        makefile += program.label + ".out:\n\t" + command_line(program, "$@", true) + "\n";
    }
    tool_test::write_file(dir / "Makefile", makefile);
    // What each program writes where nothing is there before it.
    std::map<std::string, std::string> full;
    for (const ConfirmingProgram& program : programs) {
        std::string fresh = program.label + ".fresh";
        std::vector<std::string> args = program.args;
        for (std::string& arg : args)
            if (arg == "{out}") arg = fresh;
        ToolCase row{program.label + " into a new file", args, "", ""};
        ASSERT_TRUE(tool_test::matches(row, tool_test::run_tool(program.path, row, dir.path())));
        full[program.label] = tool_test::read_file(dir / fresh);
        fs::remove(dir / fresh);
        tool_test::write_file(dir / (program.label + ".out"), old_output);
    }
    tool_test::TerminalRun run = tool_test::run_on_terminal("/usr/bin/make", {"-s", "-B", "-j8"}, dir.path(), {});
    EXPECT_EQ(tool_test::escaped(run.output), "") << "a rule asked or failed";
    EXPECT_EQ(run.status, 0);
    for (const ConfirmingProgram& program : programs)
        EXPECT_TRUE(tool_test::read_file(dir / (program.label + ".out")) == full[program.label])
            << program.label << ": the output was not replaced in full";
}

}  // namespace
