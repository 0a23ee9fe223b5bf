// Running a built program on a pseudo-terminal, for what a user sees on a
// terminal rather than in a file or pipe.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tool_test {

struct TerminalRun {
    std::string output;  // everything the program wrote, as the terminal got it
    int status = -1;     // exit status; 128 + n for a signal n
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs `program` in `dir` with standard input, output and error on a new
// pseudo-terminal in raw mode (so the terminal adds nothing to line ends),
// with `environment` added to the test's own.
TerminalRun run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& dir, const Environment& environment);

}  // namespace tool_test
