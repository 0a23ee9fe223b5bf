// The failure numbers as the layers above the host name them: one type
// for every number a program reports, from a file call up to the exit
// status (host/failure.hpp holds the numbers and their words).
#pragma once

#include "host/failure.hpp"

namespace common {

using Failure = dos::Failure;
using dos::failed;
using dos::failure_text;

}  // namespace common
