// The dialogue the programs share: texts of several lines, and the
// overwrite confirmation.
#pragma once

#include <span>
#include <string_view>

#include "common/console.hpp"
#include "common/files.hpp"
#include "common/outcome.hpp"

namespace common {

// Writes each text as a message line (a usage text).
void write_lines(Console& console, std::span<const std::string_view> lines);

enum class Overwrite {
    proceed,    // no such file, or the user answered Y
    declined,   // the user answered N
    no_answer,  // standard input ended before an answer: nobody agreed
};

// Whether an existing output is asked about, or replaced as if the user
// had answered Y (--yes), the question and its answer not printed.
enum class Overwriting { ask, replace };

// For an output file that exists: the warning once, then the question
// until an answer line begins with Y or N (either case).
Overwrite confirm_overwrite(Console& console);

// The end of a run whose output `name` was not replaced: the user's N
// leaves it done as asked, no answer refused.
Outcome outcome_of(Overwrite declined_or_unanswered, const FileName& name);

// The end of a run that wrote its output `name`: completed, with a warning
// when a file named "-" or like an option was made (no file failure
// pending; a failure tells its own line).
Outcome completed_writing(const FileName& name, const PendingFailure& pending);

// The existence test of a text output and, when the file opens for
// reading, the confirmation. A file that does not open counts as absent;
// the file it opened stays open (creating the output closes it).
Overwrite confirm_overwrite(Console& console, TextFile& output, const FileName& name, Overwriting overwriting);

// The same for a block output, whose existence test opens it the way the
// sources are opened, for reading and writing: a read-only file counts as
// absent. The file it opened stays open (creating the output closes it).
Overwrite confirm_overwrite(Console& console, BlockFile& output, const FileName& name, Overwriting overwriting);

}  // namespace common
