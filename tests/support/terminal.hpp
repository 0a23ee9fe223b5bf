// Running a built program on a pseudo-terminal, for what a user sees on a
// terminal rather than in a file or pipe.
#pragma once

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

// A program left running on a new pseudo-terminal that passes bytes on
// unchanged but, as a user's terminal does, turns a typed Ctrl-C into
// SIGINT for the program.
class TerminalSession {
public:
    TerminalSession(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& dir);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    // Reads what the terminal shows until it ends with `text` (or the
    // program ends or 10 seconds pass); gives everything read so far.
    std::string read_until(const std::string& text);
    // Keys typed at the terminal ("\x03" is Ctrl-C).
    void type(const std::string& keys);
    // Waits for the end: all output and the exit status.
    TerminalRun wait();

private:
    // One more piece of output; false at the end or after 10 s of silence.
    bool read_more();

    int master_ = -1;
    int pid_ = -1;
    std::string written_;
    TerminalRun run_;
};

}  // namespace tool_test
