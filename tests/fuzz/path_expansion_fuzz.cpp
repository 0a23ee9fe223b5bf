// Fuzz target over the path expansion of file parameters, with the drives
// taken from the input: byte 0 picks the current drive (A to Z), the rest
// is lines split at LF (a character a parameter never holds). Line 1 is
// the parameter; every further line that begins with a letter gives that
// drive a current directory, the rest of the line, made into what the
// host reports (components joined by "\", no empty, "." or ".." one).
// It checks, in both letter cases, that an expanded path
// - starts with the drive (the typed one, else the current one), ":", "\";
// - has no "." or ".." component, no "/", and an empty component only
//   where the parameter has two separators in a row, or as the last one
//   (a trailing backslash stays);
// - expands to itself again;
// and that the upper-case form is the typed form with a-z upper-cased, a
// relative parameter expands like its absolute form (the drive named, or
// drive, root and current directory written out), a leading ".\" or
// "x\..\" changes nothing and ".." right after the root stays at the root.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/path.hpp"
#include "tests/fuzz/property.hpp"

namespace {

using common::DriveState;
using common::LetterCase;
using fuzz::shown;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper(c);
    return out;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    while (true) {
        std::size_t end = text.find(at);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// A current directory as the host gives it: no drive, no leading
// backslash, components joined by "\", none empty, "." or "..".
std::string host_directory(std::string_view text) {
    std::string directory, component;
    auto close_component = [&] {
        if (!component.empty() && component != "." && component != "..")
            directory += (directory.empty() ? "" : "\\") + component;
        component.clear();
    };
    for (char c : text) {
        if (is_separator(c)) {
            close_component();
        } else {
            component += c;
        }
    }
    close_component();
    return directory;
}

DriveState drives_from(std::uint8_t current, const std::vector<std::string_view>& lines) {
    DriveState drives;
    drives.current_drive = static_cast<char>('A' + current % 26);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        char letter = upper(lines[i][0]);
        if (letter < 'A' || letter > 'Z') continue;
        drives.directories[static_cast<std::size_t>(letter - 'A')] = host_directory(lines[i].substr(1));
    }
    return drives;
}

bool names_drive(std::string_view parameter) { return parameter.size() >= 2 && parameter[1] == ':'; }

std::string expand(std::string_view parameter, const DriveState& drives, LetterCase letter_case) {
    return common::expand_path(parameter, drives, letter_case);
}

void require_same(const std::string& got, const std::string& expected, std::string_view property,
                  std::string_view parameter) {
    if (got != expected) fuzz::fail(property, shown(parameter) + " gave " + shown(got) + ", expected " + shown(expected));
}

void check_shape(std::string_view parameter, const DriveState& drives, LetterCase letter_case) {
    std::string expanded = expand(parameter, drives, letter_case);
    char drive = names_drive(parameter) ? upper(parameter[0]) : drives.current_drive;
    if (expanded.size() < 3 || expanded[0] != drive || expanded[1] != ':' || expanded[2] != '\\')
        fuzz::fail("an expanded path starts with its drive, \":\" and \"\\\"", shown(parameter) + " gave " + shown(expanded));

    std::string_view rest = parameter.substr(names_drive(parameter) ? 2 : 0);
    bool doubled_separator = false;
    for (std::size_t i = 0; i + 1 < rest.size(); ++i) doubled_separator |= is_separator(rest[i]) && is_separator(rest[i + 1]);
    std::string_view body = std::string_view(expanded).substr(3);
    if (body.find('/') != std::string_view::npos)
        fuzz::fail("an expanded path shows every separator as \"\\\"", shown(parameter) + " gave " + shown(expanded));
    std::vector<std::string_view> components = split(body, '\\');
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i] == "." || components[i] == "..")
            fuzz::fail("an expanded path has no \".\" or \"..\" component left", shown(parameter) + " gave " + shown(expanded));
        if (components[i].empty() && i + 1 < components.size() && !doubled_separator)
            fuzz::fail("an empty component comes only from two separators in a row, or ends the path",
                       shown(parameter) + " gave " + shown(expanded));
    }
    if (!rest.empty() && is_separator(rest.back()) && expanded.back() != '\\')
        fuzz::fail("a trailing backslash stays", shown(parameter) + " gave " + shown(expanded));

    require_same(expand(expanded, drives, letter_case), expanded, "expanding an expanded path gives it back", parameter);
}

void check_equivalent_forms(std::string_view parameter, const DriveState& drives, LetterCase letter_case) {
    std::string expanded = expand(parameter, drives, letter_case);
    bool named = names_drive(parameter);
    std::string_view rest = parameter.substr(named ? 2 : 0);
    std::string drive(1, named ? upper(parameter[0]) : drives.current_drive);
    if (!rest.empty() && is_separator(rest.front())) {
        require_same(expand(drive + ":\\..\\" + std::string(rest.substr(1)), drives, letter_case), expanded,
                     "\"..\" right after the root stays at the root", parameter);
        if (!named)
            require_same(expand(drive + ":" + std::string(parameter), drives, letter_case), expanded,
                         "a rooted path is on the current drive", parameter);
        return;
    }
    // A relative path: below the current directory of its drive, or right
    // below the root of a drive without one.
    const std::optional<std::string>& directory = drives.directory_of(drive[0]);
    std::string absolute = drive + ":\\" + (directory && !directory->empty() ? *directory + "\\" : "") + std::string(rest);
    require_same(expand(absolute, drives, letter_case), expanded, "a relative path expands like its absolute form",
                 parameter);
    if (named) return;
    require_same(expand(drive + ":" + std::string(parameter), drives, letter_case), expanded,
                 "naming the current drive changes nothing", parameter);
    std::string lower_drive(1, static_cast<char>(drive[0] - 'A' + 'a'));
    require_same(expand(lower_drive + ":" + std::string(parameter), drives, letter_case), expanded,
                 "the drive letter is read without regard to case", parameter);
    require_same(expand(".\\" + std::string(parameter), drives, letter_case), expanded,
                 "a leading \".\\\" changes nothing", parameter);
    require_same(expand("x/../" + std::string(parameter), drives, letter_case), expanded,
                 "a leading \"x\\..\\\" changes nothing", parameter);
}

void check_letter_cases(std::string_view parameter, const DriveState& drives) {
    std::string as_typed = expand(parameter, drives, LetterCase::as_typed);
    require_same(expand(parameter, drives, LetterCase::upper), upper_case(as_typed),
                 "the upper-case expansion is the typed one with a-z upper-cased", parameter);
    common::FileName name = common::expand_file_name(parameter, drives);
    require_same(name.expanded, upper_case(as_typed), "a file name's expanded form is upper case", parameter);
    require_same(name.spelling, as_typed, "a file name's spelling is the typed expansion", parameter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::string_view> lines = split({reinterpret_cast<const char*>(data) + 1, size - 1}, '\n');
    DriveState drives = drives_from(data[0], lines);
    std::string_view parameter = lines[0];
    for (LetterCase letter_case : {LetterCase::upper, LetterCase::as_typed}) {
        check_shape(parameter, drives, letter_case);
        check_equivalent_forms(parameter, drives, letter_case);
    }
    check_letter_cases(parameter, drives);
    return 0;
}
