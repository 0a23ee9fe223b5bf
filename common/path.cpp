// Path expansion of file parameters.
#include "common/path.hpp"

#include <vector>

#include "host/ascii.hpp"

namespace common {
namespace {

// Resolves "." and ".." in `body`, a path below the root given without its
// leading backslash. ".." never climbs past the root.
std::string resolve_components(std::string_view body) {
    // The views point into `body`; only the join below copies their characters. Empty names are
    // kept, so "DATA\" splits into "DATA" and "" and joins again with its closing backslash.
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    while (true) {
        std::size_t end = body.find('\\', start);
        std::string_view name = body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (name == "..") {
            // With nothing left to drop, ".." is ignored: "..\..\A" gives "A".
            if (!kept.empty()) kept.pop_back();
        } else if (name != ".") {
            kept.push_back(name);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    std::string joined;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) joined += '\\';
        joined += kept[i];
    }
    return joined;
}

}  // namespace

const std::optional<std::string>& DriveState::directory_of(char drive) const {
    // Static, since the caller gets a reference that must outlive this call.
    static const std::optional<std::string> no_drive;
    char letter = ascii::to_upper(drive);
    if (letter < 'A' || letter > 'Z') return no_drive;
    return directories[static_cast<std::size_t>(letter - 'A')];
}

std::string expand_path(std::string_view parameter, const DriveState& drives, LetterCase letter_case) {
    char drive = drives.current_drive;
    std::string rest(parameter);
    if (rest.size() >= 2 && rest[1] == ':') {
        // The drive becomes a capital in either letter case. What follows may still be relative:
        // "c:A.TXT" leaves "A.TXT".
        drive = ascii::to_upper(rest[0]);
        rest.erase(0, 2);
    }
    for (char& c : rest)
        if (c == '/') c = '\\';

    std::string body;  // everything after "X:\"
    if (rest.empty() || rest.front() != '\\') {
        const auto& directory = drives.directory_of(drive);
        // A relative path starts at the current directory of its own drive: with "WORK" there,
        // "C:..\A.TXT" becomes "WORK\..\A.TXT" and ends as "C:\A.TXT". An absent or empty
        // directory adds nothing, so no stray backslash comes in front.
        if (directory && !directory->empty()) body = *directory + '\\';
        body += rest;
    } else {
        body = rest.substr(1);
    }
    if (letter_case == LetterCase::upper)
        for (char& c : body) c = ascii::to_upper(c);
    return std::string{drive, ':', '\\'} + resolve_components(body);
}

FileName expand_file_name(std::string_view parameter, const DriveState& drives) {
    return {expand_path(parameter, drives, LetterCase::upper), expand_path(parameter, drives, LetterCase::as_typed),
            std::string(parameter)};
}

}  // namespace common
