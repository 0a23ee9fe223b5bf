// Path expansion of file parameters: absolute, "." and ".." resolved, and
// upper case for the name the user sees and the same-file check compares.
// Pure text work; the drives are handed in.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The current drive and the current directory of each drive A to Z, as DOS
// gives it (no drive, no leading backslash, empty for the root); nothing
// for a drive that does not exist.
struct DriveState {
    char current_drive = 'C';
    std::array<std::optional<std::string>, 26> directories{};

    const std::optional<std::string>& directory_of(char drive) const;
};

enum class LetterCase { upper, as_typed };

// "out.inc" with C:\WORK current gives "C:\WORK\OUT.INC". "/" separates
// like "\" and is shown as "\". With LetterCase::as_typed the letters keep
// the user's spelling, which is how a new file is named on the host.
std::string expand_path(std::string_view parameter, const DriveState& drives, LetterCase letter_case);

// A file parameter in both forms.
struct FileName {
    std::string expanded;  // upper case: shown, and compared by the same-file check
    std::string spelling;  // as typed: what the file calls are given
    std::string typed;     // the parameter itself: what a report on standard error names
};

FileName expand_file_name(std::string_view parameter, const DriveState& drives);

}  // namespace common
