// The command tail taken apart into parameters, and the integer parameter.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

// Parameters of one run. Every character of code 20h or less separates
// them; quotes are ordinary characters.
class Parameters {
public:
    explicit Parameters(std::string_view command_tail);
    explicit Parameters(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    int count() const { return static_cast<int>(texts_.size()); }
    // Parameter n, counted from 1; empty text beyond the count.
    std::string_view operator[](int n) const;

private:
    std::vector<std::string> texts_;
};

// What a modern command line adds before the DOS parameters, which DOS
// programs never had: --yes (any number of times), then --help or
// --version as the only word left; any other first word that begins with
// "--" is refused, so that a misspelt option never becomes a file name.
struct Options {
    bool yes = false;      // --yes: an existing output is replaced without the question
    bool help = false;     // --help: the usage text, and status 0
    bool version = false;  // --version: the program's name and version
    std::string unknown;   // the word refused, with the usage text
};

struct CommandLine {
    Options options;
    Parameters parameters;  // the DOS parameters, after the options
};

CommandLine parse_command_line(std::string_view command_tail);

// The words of the host's command line (as typed, before the DOS split)
// that the DOS rule takes apart into more than one parameter: "my logo.bin"
// gives two, as on DOS.
std::vector<std::string> words_split_apart(std::span<const std::string> words);

// Whether a parameter looks like an option of a modern command line:
// "--yes" or any "--word" (options come before the DOS parameters).
bool looks_like_option(std::string_view parameter);
// Where such a word is an option: "options come before the parameters";
// --help and --version only alone.
std::string option_rule(std::string_view parameter);

// The line for standard error of parameter n that does not parse, as
// typed: "8.5: not an integer (parameter 3, the number of entries)"; an
// option typed in its place is named as one.
std::string parameter_fault_line(const Parameters& parameters, int n, std::string_view expected,
                                 std::string_view name);

// An optional sign, then decimal digits or "$" and hexadecimal digits;
// nothing else. Decimal values must fit 32 signed bits; hexadecimal ones
// may have eight significant digits and are read as two's complement.
std::optional<std::int32_t> parse_integer(std::string_view text);

}  // namespace common
