// The real consumers of the include files: nasm and Free Pascal in Turbo
// Pascal mode. The tests give back the bytes that these make of an include
// file, so that the include file is checked by what uses it. And a real
// writer of the pictures that HUEDUMP reads.
#pragma once

#include <filesystem>
#include <string>

namespace tool_test {

// Assembles `source` (which may %include files of `dir`) with
// `nasm -f bin` in `dir` and gives the bytes of the flat binary.
std::string assemble(const std::filesystem::path& dir, const std::string& source);

// Compiles `program` (which may {$I ...} files of `dir`) with fpc -Mtp in
// `dir`, runs it there and gives what it wrote to standard output.
std::string run_pascal(const std::filesystem::path& dir, const std::string& program);

// A picture written by netpbm's ppmtoilbm: `ppm` (a PPM image) converted
// in `dir` with that many bit planes and the writer's further options
// (such as "-camg 0", which puts a CAMG chunk before the colour map); gives
// the ILBM file's bytes.
std::string ilbm_by_writer(const std::filesystem::path& dir, const std::string& ppm, int planes,
                           const std::string& options = "");

}  // namespace tool_test
