// The example build of examples/: a Makefile and a CMake project that make
// include files with the programs and assemble them with nasm into
// demo.bin. What a copy of it needs, and the bytes demo.bin must hold,
// worked out apart from the programs.
#pragma once

#include <filesystem>
#include <string>

namespace example_build {

// examples/ and samples/ of this repository copied below `top`, as a
// fresh checkout has them.
void copy_checkout(const std::filesystem::path& top);

// The WAVETAB -ab table of `entries` steps of a whole turn from 0 to 255
// (minimum difference 1) as the bytes nasm makes of it: 127.5 + 127.5 sin,
// halves rounded away from zero.
std::string sine_bytes(int entries);

// demo.bin: the logo's bytes, the sine table, then the tune file whole.
std::string demo_bin(const std::string& logo, int sine_entries, const std::string& tune);

}  // namespace example_build
