// The dialogue the programs share: texts of several lines, and the
// overwrite confirmation.
#pragma once

#include <span>
#include <string_view>

#include "common/console.hpp"

namespace common {

// Writes each text as a message line (a usage text).
void write_lines(Console& console, std::span<const std::string_view> lines);

enum class Overwrite { proceed, refuse };

// For an output file that exists: the warning once, then the question
// until an answer line begins with Y or N (either case). When standard
// input has no more lines the answer is a refusal.
Overwrite confirm_overwrite(Console& console);

}  // namespace common
