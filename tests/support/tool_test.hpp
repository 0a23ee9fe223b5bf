// What the end-to-end tests share: a scratch directory, file helpers, and
// run_tool, which runs a built program there and compares what a user sees.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tool_test {

// The host whose programs a test runs: the programs of this build, or the
// Windows programs of a cross build, run under Wine.
enum class Host { posix, windows };
#ifdef WINDOWS_LAUNCHER
inline constexpr Host host_under_test = Host::windows;
#else
inline constexpr Host host_under_test = Host::posix;
#endif

// Marks the test skipped where it describes another host than the one
// under test; the caller returns unless it is the host under test.
bool require_host(Host host);

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);
// Bytes from a fixed seed, so that every run tests the same data.
std::string random_bytes(std::size_t count, unsigned seed);

// Who runs the program: the test's own user, or one whom no mode bit
// lets by (nobody, when the test runs as root; the test's own user
// otherwise, who is not root then).
enum class User { caller, unprivileged };

// How long a run may take before it is ended and its row fails: a hang
// must fail, not block the test run.
constexpr std::chrono::milliseconds default_run_limit{60000};

// One row of a table of runs.
struct ToolCase {
    std::string name;               // what the row checks, shown when it fails
    std::vector<std::string> args;  // arguments after the program name
    std::string input;              // standard input, then end of input
    std::string output;             // standard output, byte for byte
    int status = 0;                 // exit status
    std::optional<std::string> errors = std::nullopt;  // standard error, byte for byte, when given
    User user = User::caller;
    std::chrono::milliseconds limit = default_run_limit;
    // The largest file the program may write, in bytes, as `ulimit -f` sets
    // it in a shell (with the default action of its signal); none: no limit.
    std::optional<std::uint64_t> file_size_limit = std::nullopt;
    // The host whose behaviour the row describes (drives, letter case,
    // attributes, links, mounts); every host when not given.
    std::optional<Host> only_on = std::nullopt;
    // The largest address space the program may have, in bytes, as
    // `ulimit -v` sets it (in KiB) in a shell; none: no limit.
    std::optional<std::uint64_t> address_space_limit = std::nullopt;
};

// Lines ended by LF, as the host under test ends them on standard error
// (CR LF on Windows).
std::string in_host_line_ends(const std::string& lines);

// What --help writes after a program's DOS usage text (CR LF line ends,
// as every message): the options, the lower-case name, and the manual
// page as the host under test gives it ("man data2src"; on Windows the
// page beside the program, "DATA2SRC.TXT").
std::string help_lines(const std::string& program_name);
// What a line about a file named "-" says of it, after "; ", as the host
// under test names the console.
std::string dash_hint();

// Whether the row describes the host under test: the host it is marked
// for, the POSIX host when it runs as another user or under a file-size
// limit, else every host.
bool applies(const ToolCase& row);
// The row, marked as describing `host` alone.
ToolCase on_host(Host host, ToolCase row);

struct ToolResult {
    std::string output;
    std::string errors;  // standard error, shown when a row fails
    int status = -1;     // exit status; 128 + n for a signal n
    int signal = 0;      // the signal that ended the program; 0 when it exited
    bool timed_out = false;      // ended by the test after its time limit
    long peak_resident_kib = 0;  // set by run_tool_measuring_memory only
};

// Runs `program` in `dir` with `row`'s arguments and input, as its user,
// within its time limit.
ToolResult run_tool(const std::string& program, const ToolCase& row, const std::filesystem::path& dir);

// A directory that an unprivileged run may enter and write in.
void open_to_everyone(const std::filesystem::path& dir);

// In a child process: enters `dir`, applies the file-size and the
// address-space limit if they are given, and becomes `program`; ends with
// 126 or 127 when that fails. A
// Windows program is started under Wine with the command line a user
// would type: its name and the arguments joined by one blank.
[[noreturn]] void exec_in(const std::filesystem::path& dir, const std::string& program,
                          const std::vector<std::string>& args,
                          std::optional<std::uint64_t> file_size_limit = std::nullopt,
                          std::optional<std::uint64_t> address_space_limit = std::nullopt);

// The shell words (quoted) that start `program`, for a test that runs it
// through the shell; the arguments follow. Under Wine they must need no
// quoting (no blank, TAB or quote in them).
std::string shell_command(const std::string& program);

// A program left running, for what must happen while it waits: its
// standard input stays open until close_input(). It runs in a process
// group of its own; once `limit` has passed since its start, writing its
// input and waiting for it give up, and the group is killed.
class RunningTool {
public:
    RunningTool(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& dir,
                User user = User::caller, std::chrono::milliseconds limit = default_run_limit,
                std::optional<std::uint64_t> file_size_limit = std::nullopt,
                std::optional<std::uint64_t> address_space_limit = std::nullopt);
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;
    // Reads standard output until it ends with `text` (or the program ends
    // or 10 seconds pass); gives all output read so far.
    std::string read_until(const std::string& text);
    // Input for the program; a pipe holds 64 KiB before this waits.
    void write_input(const std::string& bytes);
    void send_signal(int signal);
    void close_input();
    // Waits for the end: the result with all of its output.
    ToolResult wait();

private:
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::chrono::steady_clock::time_point deadline_;
    ToolResult result_;
    // Milliseconds left before the deadline, for poll(); 0 when it passed.
    int time_left() const;
};

// How a source that is a stream, not a file, reaches the program; the
// argument "{source}" of a row stands for it.
enum class StreamKind {
    piped_standard_input,  // /dev/stdin, standard input a pipe holding the bytes
    fifo,                  // source.fifo in the directory, its writer started after the program
    process_substitution,  // bash's <(cat ...)
};

// Runs `row` with `bytes` as the stream source: for piped standard input
// the bytes are the whole input (row.input must be empty); otherwise the
// row's input is written first, then the stream. The FIFO is removed at
// the end.
ToolResult run_with_stream_source(const std::string& program, ToolCase row, const std::string& bytes,
                                  StreamKind kind, const std::filesystem::path& dir);

// run_tool, with the program's own peak resident memory measured.
ToolResult run_tool_measuring_memory(const std::string& program, const ToolCase& row, const std::filesystem::path& dir);

// The run's output and status (and standard error, when the row gives it)
// against the row's, with the row's name, an escaped view of both outputs
// and the standard error on a mismatch. A run that timed out never matches.
::testing::AssertionResult matches(const ToolCase& row, const ToolResult& result);

// Text with CR, LF, TAB and other unprintable bytes written as escapes.
std::string escaped(const std::string& bytes);

// A tmpfs of 64 KiB mounted at `where` (made for it) for a test that
// fills a disk or needs a write-protected one, unmounted at the end of the
// test whatever happens. Mounting needs root.
enum class DiskAccess { writable, read_only };

class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& where, DiskAccess access = DiskAccess::writable);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    int error() const { return error_; }
    // Remounts it write-protected, with what was written on it; 0 or errno.
    int make_read_only();

private:
    std::filesystem::path path_;
    bool mounted_ = false;
    int error_ = 0;
};

// Marks the test skipped when the machine refuses to mount the disk (not
// root, or a container), failed when mounting failed otherwise; the caller
// returns unless disk.mounted().
void require_mounted(const SmallDisk& disk);

// Every entry below a directory, by its path relative to it: a regular
// file by its bytes, a directory and a link by a mark, so that comparing
// two snapshots shows any file touched or made.
using Files = std::map<std::string, std::string>;
Files snapshot(const std::filesystem::path& dir);
// One line per entry, with its bytes escaped: for comparisons that show
// every difference.
std::string describe(const Files& files);

// "{dir}" in an argument stands for the directory's absolute path, and
// "{drive}" ("{lower-case drive}") for the letter of the drive it is on.
ToolCase in_dir(ToolCase row, const std::filesystem::path& dir);

// A run in a prepared scratch directory: the files it meets, and the
// files expected to differ or to be new afterwards (all others must keep
// their bytes, and no other file may appear).
struct SceneRow {
    ToolCase run;
    std::function<void(const std::filesystem::path& dir)> setup;
    Files changes;
};

// Runs each row in a fresh scratch directory and checks its output,
// status and every file there; a row that describes another host is
// left out (said on standard output), and the test is marked skipped
// when no row is left.
void run_scenes(const std::string& program, const std::vector<SceneRow>& rows);

// Runs a command line through the shell and gives its output (standard
// error included); for the real consumers (assemblers, compilers). Fails
// the test when it exits with another status than `status`.
std::string shell(const std::string& command, int status = 0);

}  // namespace tool_test
