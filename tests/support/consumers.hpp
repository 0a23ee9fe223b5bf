// The real consumers of the include files: nasm and Free Pascal in Turbo
// Pascal mode. The tests give back the bytes that these make of an include
// file, so that the include file is checked by what uses it.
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

}  // namespace tool_test
