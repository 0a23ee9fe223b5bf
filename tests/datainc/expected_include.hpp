// The include text of a data file, made independently of the data writer,
// as the expected value of its tests.
#pragma once

#include <string>

namespace datainc_test {

// Every element little-endian from the bytes there are, printed with
// std::to_string, eight to a line in the given style.
std::string expected_include(const std::string& bytes, int element_bytes, bool pascal);

}  // namespace datainc_test
