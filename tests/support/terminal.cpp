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
#include <cstdlib>
#include <stdexcept>

namespace tool_test {

TerminalRun run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& dir, const Environment& environment) {
    termios raw{};
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B38400);
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, &raw, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        exec_in(dir, program, args);
    }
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
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace tool_test
