// run_tool and the other process and disk helpers of the end-to-end tests
// (POSIX: fork, pipes, mount).
#include "tests/support/tool_test.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iostream>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tool_test {

namespace fs = std::filesystem;

namespace {

// Takes the descriptor by reference and leaves -1 in it, so a second call on the same member does
// nothing. The destructor relies on this after close_input or wait has already closed a pipe.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// nobody's user and group on Debian and most other systems.
constexpr uid_t unprivileged_id = 65534;

// In the child: drops root for an unprivileged run; ends with 125 when
// that fails.
void become(User user) {
    // Only root has something to drop. A test process that already runs as an ordinary user keeps
    // that user.
    if (user != User::unprivileged || ::geteuid() != 0) return;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups, so the supplementary groups and the group id go first.
    if (::setgroups(0, nullptr) != 0 || ::setgid(unprivileged_id) != 0 || ::setuid(unprivileged_id) != 0) ::_exit(125);
}

}  // namespace

// A scratch directory made by root would otherwise keep the unprivileged child from creating files
// in it.
void open_to_everyone(const std::filesystem::path& dir) { fs::permissions(dir, fs::perms::all); }

namespace {

// The command tail for the launcher, as the hexadecimal digits of its
// bytes: Wine would convert a plain variable by its own locale.
std::string hex_command_tail(const std::vector<std::string>& args) {
    // Joins the arguments with one blank and adds no quotes: {"A B", "C"} becomes A B C, which is
    // the line as typed.
    std::string tail;
    for (const std::string& arg : args) tail += (tail.empty() ? "" : " ") + arg;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    // The loop variable is unsigned because a byte from 0x80 up would otherwise shift to a
    // negative index. 'A' (0x41) gives "41". The launcher decodes only upper-case digits, so the
    // digit table must stay upper-case.
    for (unsigned char c : tail) {
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}

// Wine quotes an argument that is empty or holds a blank, a TAB or a
// quote when it makes the program's command line; only then does the
// launcher have to give the line as typed.
bool wine_would_quote(const std::vector<std::string>& args) {
    // An empty argument list gives false, so a run without arguments goes to Wine directly.
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& arg) { return arg.empty() || arg.find_first_of(" \t\"") != std::string::npos; });
}

#ifdef WINDOWS_LAUNCHER
constexpr const char* wine = WINE_EXECUTABLE;
constexpr const char* launcher = WINDOWS_LAUNCHER;
constexpr const char* wine_prefix = WINE_PREFIX;
#else
// These names must exist on other hosts too: command_words is not a template, so the branch that
// its if constexpr leaves out is still compiled.
constexpr const char* wine = "";
constexpr const char* launcher = "";
constexpr const char* wine_prefix = "";
#endif

#ifdef ARM64_EMULATOR
constexpr const char* arm64_emulator = ARM64_EMULATOR;
constexpr const char* arm64_library_root = ARM64_LIBRARY_ROOT;
#else
constexpr const char* arm64_emulator = "";
constexpr const char* arm64_library_root = "";
#endif

// Whether the file is an ELF program for arm64 (machine 183, little
// endian), which this x86-64 system starts only through the emulator.
bool is_arm64_program(const std::string& program) {
    std::ifstream file(program, std::ios::binary);
    // Twenty bytes reach just past the two-byte machine field at offset 18. They are unsigned so
    // that 183 compares as 183 and not as a negative char.
    std::array<unsigned char, 20> header{};
    // A missing file or one shorter than the header counts as not arm64. It is then started
    // directly, and execv reports whatever is wrong with it.
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
    return header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F' && header[18] == 183 &&
           header[19] == 0;
}

// Builds the full command: emulator or Wine first, then the program, then its arguments. Called
// from exec_in it runs in the child, so the variables it sets stay there; called from
// shell_command it sets them in the test process, and a shell started later inherits them.
std::vector<std::string> command_words(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> words{program};
    if (*arm64_emulator != '\0' && is_arm64_program(program))
        words.insert(words.begin(), {arm64_emulator, "-L", arm64_library_root});
    if constexpr (host_under_test == Host::windows) {
        // The prefix whose server ./suite started; no messages of Wine's own.
        ::setenv("WINEPREFIX", wine_prefix, 1);
        ::setenv("WINEDEBUG", "-all", 1);
        if (wine_would_quote(args)) {
            ::setenv("TOOL_TEST_COMMAND_TAIL", hex_command_tail(args).c_str(), 1);
            // The arguments are left out of this list on purpose: the launcher reads them from the
            // environment variable set just above.
            return {wine, launcher, program};
        }
        // Otherwise the program itself, so that a signal reaches it.
        words.insert(words.begin(), wine);
    }
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

}  // namespace

// Replaces the calling process and never returns, so it belongs in a forked child. Failures leave
// through _exit, which skips the exit handlers and the buffered output copied from the test
// process. Status 126 means that the directory or a limit could not be set, 127 that the program
// could not be started.
void exec_in(const std::filesystem::path& dir, const std::string& program, const std::vector<std::string>& args,
             std::optional<std::uint64_t> file_size_limit, std::optional<std::uint64_t> address_space_limit) {
    // Comes first, so a relative program path is looked up from this directory, not from the
    // test's own.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (address_space_limit) {
        // Soft and hard limit get the same value, so an unprivileged program cannot raise it
        // again. Limits survive execv.
        const rlimit limit{static_cast<rlim_t>(*address_space_limit), static_cast<rlim_t>(*address_space_limit)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    // A write past the limit raises SIGXFSZ. Left at its default it ends the program, and
    // RunningTool::wait reports 128 + 25 = 153 on x86-64 Linux.
    if (file_size_limit) {
        // As a shell's "ulimit -f" leaves it: SIGXFSZ as the system has it.
        const rlimit limit{static_cast<rlim_t>(*file_size_limit), static_cast<rlim_t>(*file_size_limit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        ::signal(SIGXFSZ, SIG_DFL);
    }
    std::vector<std::string> command = command_words(program, args);
    // The pointers refer into the strings of `command`, which must therefore stay unchanged until
    // execv.
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

std::string shell_command(const std::string& program) {
    std::string command;
    // Single quotes keep the shell from splitting or expanding a word, so a path with blanks stays
    // whole. The words themselves must hold no single quote.
    for (const std::string& word : command_words(program, {})) command += (command.empty() ? "'" : " '") + word + "'";
    return command;
}

bool require_host(Host host) {
    if (host == host_under_test) return true;
    // GTEST_SKIP returns from the function it stands in and needs that function to return void,
    // hence the lambda. It ends only the lambda, so the calling test has to return by itself when
    // it gets false.
    [&] { GTEST_SKIP() << "describes the " << (host == Host::posix ? "POSIX" : "Windows") << " host"; }();
    return false;
}

// Expects bare LF: on Windows "a\n" becomes "a\r\n", while a line already ending in CR LF would
// get a second CR.
std::string in_host_line_ends(const std::string& lines) {
    if (host_under_test != Host::windows) return lines;
    std::string text;
    for (char c : lines) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

std::string help_lines(const std::string& program_name) {
    std::string lower;
    // Only A to Z change; digits and other characters pass through.
    for (char c : program_name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string page = host_under_test == Host::windows ? program_name + ".TXT" : "man " + lower;
    // These lines end in CR LF on every host, so the text must not go through in_host_line_ends.
    return "Options, before the parameters:\r\n"
           "  --yes      answer Y when asked whether to overwrite a file\r\n"
           "  --help     show this text\r\n"
           "  --version  show the program's name and version\r\n" +
           lower + " is the same program as " + program_name + ".\r\n" + "Manual page: " + page + "\r\n";
}

std::string dash_hint() {
    return std::string("- is a file name to these programs: ") +
           (host_under_test == Host::windows ? "standard input and output are CON"
                                             : "standard input is /dev/stdin, standard output /dev/stdout");
}

bool applies(const ToolCase& row) {
    // Another user whom the mode bits stop, a file-size limit and an
    // address-space limit are the POSIX host's own: Windows has none of them.
    const bool posix_only =
        row.user == User::unprivileged || row.file_size_limit.has_value() || row.address_space_limit.has_value();
    // A POSIX-only feature outweighs the row's own only_on. A row with neither runs on every host.
    const std::optional<Host> host = posix_only ? std::optional(Host::posix) : row.only_on;
    return !host || *host == host_under_test;
}

ToolCase on_host(Host host, ToolCase row) {
    row.only_on = host;
    return row;
}

RunningTool::RunningTool(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& dir, User user, std::chrono::milliseconds limit,
                         std::optional<std::uint64_t> file_size_limit,
                         std::optional<std::uint64_t> address_space_limit)
    : deadline_(std::chrono::steady_clock::now() + limit) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    // The child never leaves this branch. It puts SIGPIPE back to its default because an earlier
    // RunningTool made the test process ignore it, and an ignored signal stays ignored through
    // fork and execv.
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        // The copies on 0, 1 and 2 remain. If the child kept the write end of its own input pipe,
        // it would never see the end of its input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
        ::signal(SIGPIPE, SIG_DFL);
        // Before exec_in, so that entering the directory and starting the program already happen
        // with the reduced user's rights.
        become(user);
        exec_in(dir, program, args, file_size_limit, address_space_limit);
    }
    // Also here, so that the group exists before anything is sent to it.
    ::setpgid(pid_, pid_);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // The parent keeps only its own three ends. With the child's ends closed here, reading reports
    // the end once the program and its children have closed theirs. Ignoring SIGPIPE turns a write
    // to a finished program into an error return instead of the death of the test.
    input_ = in_pipe[1];
    output_ = out_pipe[0];
    errors_ = err_pipe[0];
    ::signal(SIGPIPE, SIG_IGN);
}

RunningTool::~RunningTool() {
    close_fd(input_);
    close_fd(output_);
    close_fd(errors_);
    // Still positive only when wait was not called. The negated pid addresses the whole process
    // group.
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

int RunningTool::time_left() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    // Clamped because poll takes a negative timeout as waiting forever: 250 ms past the deadline
    // gives 0, not -250.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::string RunningTool::read_until(const std::string& text) {
    auto ends_with_text = [&] {
        const std::string& out = result_.output;
        // The output must end with the text; holding it somewhere earlier is not enough. An empty
        // text matches at once.
        return out.size() >= text.size() && out.compare(out.size() - text.size(), text.size(), text) == 0;
    };
    std::array<char, 4096> chunk;
    while (output_ >= 0 && !ends_with_text()) {
        pollfd fd{output_, POLLIN, 0};
        // Ten seconds of silence for each piece, independent of the deadline. Standard error is
        // not read here; wait collects it.
        if (::poll(&fd, 1, 10000) <= 0) break;
        ssize_t n = ::read(output_, chunk.data(), chunk.size());
        if (n <= 0) break;
        result_.output.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return result_.output;
}

// Reaches the program alone, not its group. Call it before wait: afterwards pid_ is -1, which kill
// takes as every process it may signal.
void RunningTool::send_signal(int signal) { ::kill(pid_, signal); }

void RunningTool::close_input() { close_fd(input_); }

ToolResult RunningTool::wait() {
    // A program that reads its input to the end would otherwise never finish.
    close_input();
    // Both pipes are watched together. Draining one first could hang: the program would block on
    // the other once that pipe is full.
    std::array<pollfd, 2> fds{{{output_, POLLIN, 0}, {errors_, POLLIN, 0}}};
    std::array<char, 65536> chunk;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        int ready = ::poll(fds.data(), fds.size(), time_left());
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            // The whole group: a shell's children hold the pipes too.
            ::kill(-pid_, SIGKILL);
            result_.timed_out = true;
            for (pollfd& fd : fds) close_fd(fd.fd);
            break;
        }
        if (ready < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe also sets revents; read then gives the remaining bytes first and 0
            // after them.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = ::read(fds[i].fd, chunk.data(), chunk.size());
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips entries with a negative descriptor, and the loop ends when both are
                // negative.
                fds[i].fd = -1;
            } else {
                (i == 0 ? result_.output : result_.errors).append(chunk.data(), static_cast<std::size_t>(n));
            }
        }
    }
    // The array held copies, so the members still name descriptors that are closed by now. Without
    // this the destructor could close a number that has since been reused.
    output_ = errors_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The process has been collected, so the destructor must not signal this number again.
    pid_ = -1;
    // An exit with 1 gives status 1 and signal 0; an end by SIGKILL (9) gives status 137 and
    // signal 9.
    result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result_;
}

void RunningTool::write_input(const std::string& bytes) {
    std::size_t done = 0;
    while (input_ >= 0 && done < bytes.size()) {
        // A program that stops reading must not stop the test.
        pollfd fd{input_, POLLOUT, 0};
        if (::poll(&fd, 1, time_left()) <= 0) break;
        // Small pieces, so that a pipe which poll calls writable can take one without blocking.
        // 10000 bytes go out as 4096, 4096 and 1808 when each is taken whole.
        ssize_t n = ::write(input_, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

ToolResult run_tool(const std::string& program, const ToolCase& row, const std::filesystem::path& dir) {
    RunningTool tool(program, row.args, dir, row.user, row.limit, row.file_size_limit, row.address_space_limit);
    tool.write_input(row.input);
    return tool.wait();
}

namespace {

void replace_source(ToolCase& row, const std::string& source) {
    // Only an argument that is exactly the mark is replaced; a mark inside a longer argument
    // stays.
    for (std::string& arg : row.args)
        if (arg == "{source}") arg = source;
}

std::string single_quoted(const std::string& text) { return "'" + text + "'"; }

// Opens the FIFO for writing once the program has opened it for reading
// (until then a non-blocking open fails with ENXIO), and writes `bytes`
// into it, giving up at the deadline.
void feed_fifo(const fs::path& fifo, const std::string& bytes, std::chrono::steady_clock::time_point deadline) {
    int fd = -1;
    // Close-on-exec keeps this write end out of programs started later, which would otherwise hold
    // the FIFO open and keep its reader from seeing the end.
    while ((fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline)
        ::usleep(5000);
    if (fd < 0) {
        ADD_FAILURE() << "the program never opened " << fifo << ": " << std::strerror(errno);
        return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wanted{fd, POLLOUT, 0};
        if (left.count() <= 0 || ::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) break;
        ssize_t n = ::write(fd, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
        // The descriptor is non-blocking, and a piece this small is written whole or not at all,
        // so there can be some room and still not enough. The loop then polls again.
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) break;  // the program closed it: it reads no more
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

ToolResult run_with_stream_source(const std::string& program, ToolCase row, const std::string& bytes,
                                  StreamKind kind, const std::filesystem::path& dir) {
    switch (kind) {
    case StreamKind::piped_standard_input:
        // The stream takes the place of the row's input, so a row that has its own cannot be run
        // this way.
        EXPECT_EQ(row.input, "") << row.name << ": the stream is the whole standard input";
        replace_source(row, "/dev/stdin");
        row.input = bytes;
        return run_tool(program, row, dir);
    case StreamKind::fifo: {
        const fs::path fifo = dir / "source.fifo";
        if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + fifo.string());
        replace_source(row, "source.fifo");
        const auto deadline = std::chrono::steady_clock::now() + row.limit;
        RunningTool tool(program, row.args, dir, row.user, row.limit);
        tool.write_input(row.input);
        // Must come before wait: the program blocks in opening the FIFO until a writer appears.
        feed_fifo(fifo, bytes, deadline);
        ToolResult result = tool.wait();
        // Leaves the directory with only the program's own files; a snapshot would try to read the
        // FIFO as a file.
        fs::remove(fifo);
        return result;
    }
    case StreamKind::process_substitution: {
        // A directory of its own, so the helper file does not show up among the files in `dir`. It
        // lives until the run is over.
        ScratchDir holder;
        write_file(holder / "bytes", bytes);
        // The substitution stays unquoted so that bash expands it; every other argument is quoted.
        // {"{source}", "OUT"} becomes 'PROGRAM' <(cat '.../bytes') 'OUT'.
        std::string command = shell_command(program);
        for (const std::string& arg : row.args)
            command += " " + (arg == "{source}" ? "<(cat " + single_quoted(holder / "bytes") + ")" : single_quoted(arg));
        ToolCase through_bash = row;
        through_bash.args = {"-c", command};
        return run_tool("/bin/bash", through_bash, dir);
    }
    }
    throw std::logic_error("stream kind");
}

ToolResult run_tool_measuring_memory(const std::string& program, const ToolCase& row, const std::filesystem::path& dir) {
    // Kept apart from `dir`, so the report is not taken for a file the program wrote.
    ScratchDir report_dir;
    const std::string report = report_dir / "peak";
    ToolCase measured = row;
    // The measuring helper takes the report path and the program ahead of the program's arguments:
    // {"A"} becomes {report, program, "A"}.
    measured.args.insert(measured.args.begin(), {report, program});
    ToolResult result = run_tool(PEAK_MEMORY, measured, dir);
    // If the helper ended before writing its report, read_file throws here.
    result.peak_resident_kib = std::stol(read_file(report));
    return result;
}

::testing::AssertionResult matches(const ToolCase& row, const ToolResult& result) {
    // A diagnostic line ends as the host ends lines: CR LF on Windows.
    const std::optional<std::string> expected_errors =
        row.errors ? std::optional(in_host_line_ends(*row.errors)) : std::nullopt;
    // A row without expected errors accepts any standard error; the text is still shown when
    // something else fails.
    const bool errors_match = !expected_errors || result.errors == *expected_errors;
    if (!result.timed_out && result.output == row.output && result.status == row.status && errors_match)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "row \"" << row.name << "\"\n";
    if (result.timed_out) failure << "still running after " << row.limit.count() << " ms: ended by the test\n";
    if (result.status != row.status) failure << "exit status " << result.status << ", expected " << row.status << "\n";
    if (result.output != row.output) {
        // Counts from 0. "abc" against "abd" gives 2; when one text is the start of the other, it
        // gives the shorter length.
        std::size_t at = 0;
        while (at < result.output.size() && at < row.output.size() && result.output[at] == row.output[at]) ++at;
        failure << "standard output differs from byte " << at << "\n--- expected\n"
                << escaped(row.output) << "\n--- got\n"
                << escaped(result.output) << "\n";
    }
    // The dereference is sound because errors_match is true whenever nothing was expected.
    if (!errors_match) failure << "standard error differs\n--- expected standard error\n" << escaped(*expected_errors) << "\n";
    failure << "--- standard error\n" << escaped(result.errors);
    return failure;
}

std::string shell(const std::string& command, int expected_status) {
    std::string output;
    // Both streams share one pipe, so their text comes back in the order written. In a command
    // list the redirection applies to the last command only.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::array<char, 4096> chunk;
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), n);
    int status = ::pclose(pipe);
    // The message shows the raw wait status, in which exit status 1 appears as 256. A mismatch
    // only records a failure, so the output is still returned.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected_status)
        << command << "\nwait status " << status << ", expected exit status " << expected_status << "\n" << output;
    return output;
}

SmallDisk::SmallDisk(const fs::path& where, DiskAccess access) : path_(where) {
    fs::create_directory(path_);
    const char* options = access == DiskAccess::read_only ? "ro,size=64k" : "size=64k";
    // A refused mount does not throw; the error is kept for require_mounted to judge.
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options) == 0;
    error_ = mounted_ ? 0 : errno;
}

int SmallDisk::make_read_only() {
    // Gives 0 or the errno value. The kernel refuses with EBUSY while a file on the disk is open
    // for writing.
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0 ? 0 : errno;
}

SmallDisk::~SmallDisk() {
    // A plain unmount fails while something still uses the disk. The lazy one takes it out of the
    // directory tree at once and finishes when the last user is gone.
    if (mounted_ && ::umount2(path_.c_str(), 0) != 0) ::umount2(path_.c_str(), MNT_DETACH);
}

void require_mounted(const SmallDisk& disk) {
    if (disk.mounted()) return;
    // Only a lack of permission skips the test; other errors fail it. Either way just this
    // function returns, so the caller must check mounted() before using the disk.
    if (disk.error() == EPERM)
        GTEST_SKIP() << "this machine refuses to mount a small tmpfs (mounting needs root): " << std::strerror(disk.error());
    ADD_FAILURE() << "mount -t tmpfs failed: " << std::strerror(disk.error());
}

void run_scenes(const std::string& program, const std::vector<SceneRow>& rows) {
    std::size_t rows_run = 0;
    for (const SceneRow& row : rows) {
        if (!applies(row.run)) {
            std::cout << "row \"" << row.run.name << "\" describes another host: not run here\n";
            continue;
        }
        ++rows_run;
        SCOPED_TRACE(row.run.name);
        ScratchDir dir;
        if (row.setup) row.setup(dir.path());
        if (row.run.user == User::unprivileged) open_to_everyone(dir.path());
        ToolCase run = in_dir(row.run, dir.path());
        // Taken after the setup and before the run, so files that the program leaves alone are
        // expected unchanged.
        Files expected = snapshot(dir.path());
        ToolResult result = run_tool(program, run, dir.path());
        EXPECT_TRUE(matches(run, result));
        // Changes add or replace entries: {A: "1"} with the change {B: "2"} expects both. A
        // removed file cannot be expressed this way.
        for (const auto& [name, bytes] : row.changes) expected[name] = bytes;
        EXPECT_EQ(describe(snapshot(dir.path())), describe(expected)) << "files after row \"" << row.run.name << "\"";
    }
    if (rows_run == 0) GTEST_SKIP() << "every row describes another host";
}

}  // namespace tool_test
