// ASCII letter case as DOS compares names, for the program folders: the
// host's one rule (host/ascii.hpp), under common's name.
#pragma once

#include "host/ascii.hpp"

namespace common {

namespace ascii = ::ascii;

}  // namespace common
