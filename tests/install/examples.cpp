// Reading the examples out of the manual pages and the README.
#include "tests/install/examples.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace examples {
namespace {

// Cuts at each "\n" and drops it. Empty lines in between are kept, but a closing "\n" adds none:
// "a\n\nb\n" gives "a", "", "b", and an empty text gives no lines.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        // Without a further "\n" the rest is the last line. The npos case needs its own branch,
        // since npos + 1 wraps to 0 and the loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The escapes that the pages use in their examples, as the reader sees
// them; any other is reported, so that no example is compared misread.
const std::vector<std::pair<std::string, std::string>> roff_escapes = {
    {"\\-", "-"}, {"\\(aq", "'"}, {"\\(rs", "\\"}, {"\\(dq", "\""}, {"\\e", "\\"}, {"\\&", ""}, {"\\ ", " "}};

// Scans left to right and never rescans what it put in, so a backslash that came from "\(rs"
// cannot start another escape. On false, `text` holds only the part before the unknown escape.
bool resolve_escapes(const std::string& line, std::string& text) {
    text.clear();
    for (std::size_t at = 0; at < line.size();) {
        if (line[at] != '\\') {
            text += line[at++];
            continue;
        }
        bool known = false;
        for (const auto& [escape, shown] : roff_escapes) {
            if (line.compare(at, escape.size(), escape) == 0) {
                text += shown;
                at += escape.size();
                known = true;
                break;
            }
        }
        if (!known) return false;
    }
    return true;
}

}  // namespace

std::string Block::text() const {
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return joined;
}

// A fault ends the reading at once, and the blocks gathered up to then stay in the result.
PageBlocks manual_page_examples(std::string_view page_source) {
    PageBlocks page;
    bool in_section = false;
    bool in_block = false;
    for (const std::string& line : split_lines(page_source)) {
        // A heading leaves `in_block` alone, so an .EX still open when the section ends is
        // reported after the loop.
        if (line.rfind(".SH", 0) == 0) {
            in_section = line == ".SH EXAMPLES";
            continue;
        }
        if (!in_section) continue;
        if (line == ".EX") {
            in_block = true;
            page.blocks.emplace_back();
        } else if (line == ".EE") {
            in_block = false;
        } else if (in_block) {
            std::string text;
            // A leading "." is a roff request, not shown text. An example line that must show one
            // passes when written "\&.", which resolves to ".".
            if (line.rfind(".", 0) == 0 || !resolve_escapes(line, text)) {
                page.fault = "cannot read the example line: " + line;
                return page;
            }
            page.blocks.back().lines.push_back(text);
        }
    }
    if (in_block) page.fault = "an example has no .EE";
    return page;
}

// Each fence line toggles between inside and outside. Lines inside keep their indent, and a block
// left open runs to the end of the text.
std::vector<Block> markdown_blocks(std::string_view text) {
    std::vector<Block> blocks;
    bool in_block = false;
    for (const std::string& line : split_lines(text)) {
        std::size_t indent = line.find_first_not_of(' ');
        // The npos test must come first: compare() throws when its position lies beyond the end of
        // the line.
        bool fence = indent != std::string::npos && line.compare(indent, 3, "```") == 0;
        if (fence) {
            in_block = !in_block;
            if (in_block) blocks.push_back({line.substr(indent + 3), {}});
        } else if (in_block) {
            blocks.back().lines.push_back(line);
        }
    }
    return blocks;
}

std::vector<Block> text_blocks(std::string_view text) {
    std::vector<Block> blocks;
    // Starts true so that an indented run at the very top counts as a block.
    bool after_empty_line = true;
    bool in_block = false;
    for (std::string line : split_lines(text)) {
        // The CR goes first, or an empty line of a CR LF text would not count as empty below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool indented = line.rfind("    ", 0) == 0;
        // An indented line right after ordinary text is not an example. An empty line ends a
        // block, so two runs parted by one become two blocks.
        if (indented && (in_block || after_empty_line)) {
            if (!in_block) blocks.emplace_back();
            blocks.back().lines.push_back(line.substr(4));
            in_block = true;
        } else {
            in_block = false;
        }
        after_empty_line = line.empty();
    }
    return blocks;
}

bool is_session(const Block& block, std::string_view prompt) {
    return !block.lines.empty() && block.lines[0].starts_with(prompt);
}

// Lines before the first prompt belong to no command and are dropped. "$ a", "x", "$ b" gives a
// with "x" shown, then b with nothing shown.
std::vector<Step> session_steps(const Block& block, std::string_view prompt) {
    std::vector<Step> steps;
    for (const std::string& line : block.lines) {
        if (line.starts_with(prompt)) steps.push_back({line.substr(prompt.size()), {}});
        else if (!steps.empty()) steps.back().shown.push_back(line);
    }
    return steps;
}

std::vector<std::string> terminal_lines(std::string_view output) {
    std::string text;
    for (char c : output)
        if (c != '\r') text += c;
    return split_lines(text);
}

bool shows(const std::vector<std::string>& shown, const std::vector<std::string>& lines) {
    // shown[i..] against lines[k..]; "..." takes one or more lines.
    auto match = [&](auto& self, std::size_t i, std::size_t k) -> bool {
        // Both lists must end together, so surplus output lines are a mismatch.
        if (i == shown.size()) return k == lines.size();
        if (shown[i] == "...") {
            // Tries each length for "...", from one line up, until the rest fits: "a", "...", "c"
            // matches a, b, c but not a, c.
            for (std::size_t skip = k + 1; skip <= lines.size(); ++skip)
                if (self(self, i + 1, skip)) return true;
            return false;
        }
        return k < lines.size() && shown[i] == lines[k] && self(self, i + 1, k + 1);
    };
    return match(match, 0, 0);
}

std::string one_a_line(const std::vector<long>& values) {
    std::string text;
    for (long value : values) text += std::to_string(value) + "\n";
    return text;
}

std::vector<long> bytes_of(const std::string& bytes) {
    std::vector<long> values;
    // Taken as unsigned char, the byte FFh gives 255 even where char is signed.
    for (unsigned char c : bytes) values.push_back(c);
    return values;
}

std::string sine_of_sixteen_words_and_closing_zero() {
    std::vector<long> values;
    // Steps of 22.5 degrees: k = 2 gives 23170, k = 4 the peak 32767, k = 12 the lowest, -32767.
    // At k = 8 the tiny remainder of sin(pi) rounds to 0.
    for (int k = 0; k < 16; ++k) values.push_back(std::lround(32767 * std::sin(k * std::numbers::pi / 8)));
    values.push_back(0);
    return one_a_line(values);
}

}  // namespace examples
