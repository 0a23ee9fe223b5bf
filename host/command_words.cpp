// The words of the command line, and the command tail made of them; and
// the rule by which a Windows C runtime takes a command line apart. Pure
// text work, no system calls: the bodies give the words.
#include "host/dos.hpp"

namespace dos {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Where the program's name ends: at its closing quote when it starts with
// one (nothing inside is special), else at the first blank or TAB.
std::size_t end_of_program_name(std::string_view line) {
    if (line.starts_with('"')) {
        std::size_t close = line.find('"', 1);
        return close == std::string_view::npos ? line.size() : close + 1;
    }
    std::size_t blank = line.find_first_of(" \t");
    return blank == std::string_view::npos ? line.size() : blank;
}

// One word from `at` (a character that is no blank), moved past it.
class WordReader {
public:
    explicit WordReader(std::string_view line) : line_(line) {}

    std::string read(std::size_t& at) {
        std::string word;
        quotes_ = 0;
        while (at < line_.size() && !(quotes_ == 0 && is_blank(line_[at]))) {
            if (line_[at] == '\\') {
                read_backslashes(at, word);
            } else if (line_[at] == '"') {
                read_quotes(at, word);
            } else {
                word += line_[at++];
            }
        }
        return word;
    }

private:
    // 2n backslashes before a quote are n backslashes and the quote
    // counts; 2n + 1 are n backslashes and a quote of the word's own.
    // Backslashes before anything else are themselves.
    void read_backslashes(std::size_t& at, std::string& word) {
        std::size_t start = at;
        while (at < line_.size() && line_[at] == '\\') ++at;
        std::size_t count = at - start;
        if (at >= line_.size() || line_[at] != '"') {
            word.append(count, '\\');
            return;
        }
        word.append(count / 2, '\\');
        if (count % 2 == 1) {
            word += '"';
            ++at;
            read_quotes(at, word);
        }
    }

    // A run of quotes: each one opens or closes a quoted part, and every
    // third quote counted from an opening one is a quote of the word's
    // own (so "" inside a quoted part gives one quote and closes it).
    void read_quotes(std::size_t& at, std::string& word) {
        while (at < line_.size() && line_[at] == '"') {
            ++at;
            if (++quotes_ == 3) {
                word += '"';
                quotes_ = 0;
            }
        }
        if (quotes_ == 2) quotes_ = 0;
    }

    std::string_view line_;
    int quotes_ = 0;  // 1 inside a quoted part
};

}  // namespace

std::vector<std::string> windows_command_words(std::string_view command_line) {
    std::vector<std::string> words;
    WordReader reader(command_line);
    std::size_t at = end_of_program_name(command_line);
    while (true) {
        while (at < command_line.size() && is_blank(command_line[at])) ++at;
        if (at >= command_line.size()) return words;
        words.push_back(reader.read(at));
    }
}

std::string command_tail(int argc, char** argv) {
    const std::vector<std::string> words = command_words(argc, argv);
    std::string tail;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) tail += ' ';
        tail += words[i];
    }
    return tail;
}

}  // namespace dos
