// Running a built program on a pseudo-terminal, for what a user sees on a
// terminal rather than in a file or pipe.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tool_test {

struct TerminalRun {
    std::string output;  // everything the program wrote, as the terminal shows it
    int status = -1;     // exit status; 128 + n for a signal n
    int signal = 0;      // the signal that ended the program; 0 when it exited
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// The text a terminal shows for what a program wrote to it. Under Wine a
// Windows program's console is drawn with control sequences (cursor
// hidden and shown, line ends erased, trailing blanks as cursor steps);
// they are taken out here, the blanks kept.
std::string shown_on_terminal(const std::string& written);

// Runs `program` in `dir` with standard input, output and error on a new
// pseudo-terminal in raw mode (so the terminal adds nothing to line ends),
// with `environment` added to the test's own.
TerminalRun run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& dir, const Environment& environment);

// The same for a shell command line (sh -c) in `dir`, which starts the
// programs itself (shell_command), for a run with part of its standard
// handles redirected away from the terminal.
TerminalRun run_shell_on_terminal(const std::string& command, const std::filesystem::path& dir);

// A program left running on a new pseudo-terminal that passes bytes on
// unchanged but, as a user's terminal does, turns a typed Ctrl-C into
// SIGINT for the program.
class TerminalSession {
public:
    // `silence` is how long the terminal may stay silent before reading
    // gives up.
    TerminalSession(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& dir,
                    std::chrono::milliseconds silence = std::chrono::seconds(10));
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    // Reads what the terminal shows until it ends with `text` (or the
    // program ends or the terminal stays silent too long); gives
    // everything read so far.
    std::string read_until(const std::string& text);
    // Keys typed at the terminal ("\x03" is Ctrl-C).
    void type(const std::string& keys);
    // Waits for the end: all output and the exit status. A program still
    // running after 10 s of silence is killed (SIGKILL).
    TerminalRun wait();

private:
    // One more piece of output; false at the end or after the silence.
    bool read_more();

    std::chrono::milliseconds silence_;
    int master_ = -1;
    int pid_ = -1;
    std::string written_;
    TerminalRun run_;
};

}  // namespace tool_test
