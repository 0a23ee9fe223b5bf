// Splitting of the command tail and reading of integer parameters.
#include "common/command_line.hpp"

namespace common {
namespace {

// Cuts a command tail into words, sets the leading options apart from the DOS parameters, and
// turns a parameter text into a 32-bit integer. parse_command_line() splits the whole tail into
// one Parameters and builds a second from the words after the options, so parameter numbers start
// at 1 behind any --yes. Nothing here reports a fault itself: a refused word comes back in
// Options::unknown, a bad number as nullopt. The cast to unsigned char keeps codes 80h and above
// from counting as separators where char is signed.
bool separates(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::optional<unsigned> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

}  // namespace

Parameters::Parameters(std::string_view command_tail) {
    std::size_t i = 0;
    while (i < command_tail.size()) {
        while (i < command_tail.size() && separates(command_tail[i])) ++i;
        std::size_t start = i;
        while (i < command_tail.size() && !separates(command_tail[i])) ++i;
        // Blanks at the end of the tail leave i equal to start; without the test they would add an
        // empty parameter.
        if (i > start) texts_.emplace_back(command_tail.substr(start, i - start));
    }
}

CommandLine parse_command_line(std::string_view command_tail) {
    const Parameters words(command_tail);
    Options options;
    int first = 1;
    for (; first <= words.count() && words[first] == "--yes"; ++first) options.yes = true;
    // Past the last word this is empty text, so a tail of only --yes matches no branch below and
    // gives no parameters.
    std::string_view next = words[first];
    // --help and --version alone; with other parameters they are DOS
    // parameters, as they always were.
    const bool alone = first == words.count();
    if (alone && next == "--help") {
        options.help = true;
    } else if (alone && next == "--version") {
        options.version = true;
    } else if (next.starts_with("--") && next != "--help" && next != "--version") {
        options.unknown = next;
    }
    std::vector<std::string> parameters;
    // For "--help x" neither a flag nor unknown is set, so both words are passed on as parameters
    // 1 and 2.
    if (!options.help && !options.version && options.unknown.empty())
        for (int n = first; n <= words.count(); ++n) parameters.emplace_back(words[n]);
    return {options, Parameters(std::move(parameters))};
}

std::vector<std::string> words_split_apart(std::span<const std::string> words) {
    std::vector<std::string> split;
    for (const std::string& word : words)
        if (Parameters(word).count() > 1) split.push_back(word);
    return split;
}

bool looks_like_option(std::string_view parameter) { return parameter.starts_with("--"); }

std::string option_rule(std::string_view parameter) {
    if (parameter == "--help" || parameter == "--version")
        return std::string(parameter) + " is an option only when given alone";
    return "options come before the parameters";
}

std::string parameter_fault_line(const Parameters& parameters, int n, std::string_view expected,
                                 std::string_view name) {
    std::string line = std::string(parameters[n]) + ": not " + std::string(expected) + " (parameter " +
                       std::to_string(n) + ", the " + std::string(name) + ")";
    if (looks_like_option(parameters[n])) line += "; " + option_rule(parameters[n]);
    return line;
}

std::string_view Parameters::operator[](int n) const {
    if (n < 1 || n > count()) return {};
    return texts_[static_cast<std::size_t>(n - 1)];
}

std::optional<std::int32_t> parse_integer(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '$') {
        text.remove_prefix(1);
        if (text.empty()) return std::nullopt;
        std::uint32_t value = 0;
        int significant = 0;
        for (char c : text) {
            auto digit = hex_digit(c);
            if (!digit) return std::nullopt;
            // Leading zeros do not count: $00000000FF has two significant digits and gives 255.
            if (value != 0 || *digit != 0) ++significant;
            if (significant > 8) return std::nullopt;
            value = value << 4 | *digit;
        }
        // Two's complement throughout: -$10 is -16, -$80000000 stays itself.
        return static_cast<std::int32_t>(negative ? 0u - value : value);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Testing after each digit keeps the 64-bit value from overflowing on long input.
        // 2147483648 itself must pass here, because with a minus sign it is the lowest valid
        // result.
        if (value > std::int64_t{1} << 31) return std::nullopt;
    }
    if (negative) value = -value;
    // Only +2147483648 or the same number unsigned can still fail here.
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace common
