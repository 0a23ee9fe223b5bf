// The example of examples/: DEMO.COM, a DOS program that a Makefile and a
// CMake project build with the programs, nasm and netpbm's ppmtoilbm.
// What a copy of it needs, and what it must hold and write, worked out
// apart from the programs: from the samples and the formulas.
#pragma once

#include <filesystem>
#include <string>

namespace example_build {

// examples/ and samples/ of this repository copied below `top`.
void copy_example(const std::filesystem::path& top);

// The repository as a fresh checkout has it, copied to `top`: the files
// that git keeps or would keep (none that it ignores, such as builds).
void copy_repository(const std::filesystem::path& top);

// The WAVETAB -ab table of `entries` steps of a whole turn from 0 to 255
// (minimum difference 1) as the bytes nasm makes of it: 127.5 + 127.5 sin,
// halves rounded away from zero.
std::string sine_bytes(int entries);

// The same table as WAVESTEP writes it: each value minus the one before
// (the first minus 0), as nasm stores a negative db: modulo 256.
std::string step_bytes(int entries);

// The first `count` colours of a binary PPM (P6, maxval 255) in the order
// of their first appearance, the order of the colour map that ppmtoilbm
// writes, each component cut from 8 to 6 bits as in a palette file.
std::string palette_of_ppm(const std::string& ppm, int count);

// The data built into DEMO.COM, one part right after the other: the logo,
// the sine table, its steps and the palette of samples/title.ppm.
std::string built_in_data(const std::string& logo, int sine_entries, const std::string& ppm);

// What DEMO.COM writes to SEEN.TXT: each part's title, then its bytes in
// hexadecimal, 16 to a line, CR LF line ends. The tune file's fixed header
// and row 0 of pattern 0 come from the description of samples/tune.s3m.
std::string seen_txt(const std::string& logo, int sine_entries, const std::string& ppm);

}  // namespace example_build
