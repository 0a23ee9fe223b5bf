// The examples of the manual pages and the README as a reader sees them:
// the blocks of the EXAMPLES section of a page (roff escapes resolved) and
// the fenced blocks of a Markdown file, and the shell sessions in them
// ("$ command" lines, each followed by the output it shows).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace examples {

// One displayed block, line by line, as the reader reads it.
struct Block {
    std::string info;  // a Markdown fence's info string: "sh", "make", ...
    std::vector<std::string> lines;
    std::string text() const;  // the lines, each ended by "\n"
};

struct PageBlocks {
    std::vector<Block> blocks;
    std::string fault;  // empty, or what could not be read (an unknown escape)
};

// The .EX/.EE blocks of the EXAMPLES section of a manual page's source.
PageBlocks manual_page_examples(std::string_view page_source);

// The ``` fenced blocks of a Markdown text.
std::vector<Block> markdown_blocks(std::string_view text);

// The examples of a plain text (the README of the Windows zip): each run
// of lines indented by four blanks that follows an empty line, without
// those blanks and without the CRs of the CR LF line ends.
std::vector<Block> text_blocks(std::string_view text);

// A session: a block whose first line begins with the prompt ("$ " of a
// shell, "C:\WORK> " of cmd.exe).
bool is_session(const Block& block, std::string_view prompt = "$ ");

struct Step {
    std::string command;             // after the prompt
    std::vector<std::string> shown;  // the lines up to the next command
};

std::vector<Step> session_steps(const Block& block, std::string_view prompt = "$ ");

// Output as the reader's terminal shows its lines: without the CRs of the
// CR LF line ends, a last line without a line end counted as a line.
std::vector<std::string> terminal_lines(std::string_view output);

// Whether `lines` are what `shown` shows; a shown line "..." stands for
// one or more lines left out.
bool shows(const std::vector<std::string>& shown, const std::vector<std::string>& lines);

// What the Turbo Pascal constants of the examples print, one element a
// line, worked out apart from the programs: the given values; each byte of
// a file; the 16 words of a whole turn from -32767 to 32767, then the
// entry at 360 degrees (0) that closes the list.
std::string one_a_line(const std::vector<long>& values);
std::vector<long> bytes_of(const std::string& bytes);
std::string sine_of_sixteen_words_and_closing_zero();

}  // namespace examples
