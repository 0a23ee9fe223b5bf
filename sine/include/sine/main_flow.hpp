// The main flow that WAVETAB and WAVESTEP share: eight parameters, all
// parsed before any is acted on, the usage text for any fault, the
// overwrite confirmation, then the table writer.
#pragma once

#include <span>
#include <string_view>

#include "common/program.hpp"
#include "sine/table_writer.hpp"

namespace sine {

// What tells the two programs apart.
struct SineProgram {
    // The usage text up to "    Commands are:"; the include command lines
    // follow it, each with one blank in front.
    std::span<const std::string_view> usage_head;
    TableKind kind;
};

// One run. A broken limit of the table stops it (the run-time error
// report), after the text written before it has gone into the file.
common::Outcome generate_table(common::Session& session, const SineProgram& program);

}  // namespace sine
