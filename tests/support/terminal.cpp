// Pseudo-terminal runs through forkpty.
#include "tests/support/terminal.hpp"

#include "tests/support/tool_test.hpp"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace tool_test {

std::string shown_on_terminal(const std::string& written) {
    if (host_under_test != Host::windows) return written;
    std::string shown;
    for (std::size_t at = 0; at < written.size();) {
        if (written.compare(at, 2, "\x1B[") != 0) {
            shown += written[at++];
            continue;
        }
        // A control sequence: parameters, then its final byte.
        std::size_t end = at + 2;
        while (end < written.size() && (written[end] < 0x40 || written[end] > 0x7E)) ++end;
        if (end == written.size()) break;
        const std::string parameters = written.substr(at + 2, end - at - 2);
        // A cursor step forward at the end of a line stands for blanks.
        if (written[end] == 'C') shown.append(parameters.empty() ? 1 : std::stoul(parameters), ' ');
        at = end + 1;
    }
    return shown;
}

namespace {

// A child on a new pseudo-terminal in raw mode (so the terminal adds
// nothing to line ends); the parent gets the master side.
pid_t fork_on_raw_terminal(int& master) {
    termios raw{};
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B38400);
    pid_t pid = ::forkpty(&master, nullptr, &raw, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    return pid;
}

// Everything the terminal shows until the child's side is closed, and the
// child's exit status.
TerminalRun finish_on_terminal(int master, pid_t pid) {
    TerminalRun run;
    std::array<char, 4096> chunk;
    // The master reports an error (EIO) once the program's side is closed.
    while (true) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, 10000) <= 0) break;
        ssize_t n = ::read(master, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.output.append(chunk.data(), static_cast<std::size_t>(n));
    }
    run.output = shown_on_terminal(run.output);
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

}  // namespace

TerminalRun run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& dir, const Environment& environment) {
    int master = -1;
    pid_t pid = fork_on_raw_terminal(master);
    if (pid == 0) {
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        exec_in(dir, program, args);
    }
    return finish_on_terminal(master, pid);
}

TerminalRun run_shell_on_terminal(const std::string& command, const std::filesystem::path& dir) {
    int master = -1;
    pid_t pid = fork_on_raw_terminal(master);
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return finish_on_terminal(master, pid);
}

TerminalSession::TerminalSession(const std::string& program, const std::vector<std::string>& args,
                                 const std::filesystem::path& dir, std::chrono::milliseconds silence)
    : silence_(silence) {
    termios terminal{};
    ::cfmakeraw(&terminal);
    ::cfsetspeed(&terminal, B38400);
    terminal.c_lflag |= ISIG;
    terminal.c_cc[VINTR] = '\x03';
    pid_ = ::forkpty(&master_, nullptr, &terminal, nullptr);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) exec_in(dir, program, args);
}

TerminalSession::~TerminalSession() {
    if (master_ >= 0) ::close(master_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool TerminalSession::read_more() {
    std::array<char, 4096> chunk;
    while (true) {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(silence_.count())) <= 0) return false;
        ssize_t n = ::read(master_, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        // The master reports an error (EIO) once the program's side is closed.
        if (n <= 0) return false;
        written_.append(chunk.data(), static_cast<std::size_t>(n));
        run_.output = shown_on_terminal(written_);
        return true;
    }
}

std::string TerminalSession::read_until(const std::string& text) {
    auto ends_with_text = [&] {
        const std::string& out = run_.output;
        return out.size() >= text.size() && out.compare(out.size() - text.size(), text.size(), text) == 0;
    };
    while (!ends_with_text() && read_more()) {
    }
    return run_.output;
}

void TerminalSession::type(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("cannot type at the terminal");
}

TerminalRun TerminalSession::wait() {
    while (read_more()) {
    }
    int status = 0;
    // Silent for 10 s and still running (waiting for an answer, say): the
    // program is ended, so that the test fails instead of hanging.
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    run_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run_;
}

}  // namespace tool_test
