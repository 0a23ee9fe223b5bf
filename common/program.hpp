// What every program of the suite runs on: the parameters, the drives, the
// console and the pending I/O failure of one run, set up over the host.
#pragma once

#include "common/command_line.hpp"
#include "common/console.hpp"
#include "common/io_status.hpp"
#include "common/path.hpp"

namespace common {

struct Session {
    const Parameters& parameters;
    const DriveState& drives;
    IoStatus& io;
    Console& console;
};

using MainFlow = void (*)(Session& session);

// Runs a program's main flow and gives its exit status: 0 for every run
// that ends by itself.
int run_program(int argc, char** argv, MainFlow main_flow);

}  // namespace common
