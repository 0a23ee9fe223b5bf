// The data writer of DATA2SRC: every element of the source as a decimal
// field, eight to a line, in the include style of the include command.
#pragma once

#include <cstddef>

#include "common/files.hpp"
#include "common/include_command.hpp"

namespace datainc {

// The source is read in blocks of this size, and the text of each block
// written out in a few large pieces: larger writes measured faster.
inline constexpr std::size_t source_block_size = 256 * 1024;

// Reads `source` from its position to its end and writes the lines to
// `destination`. Elements are little-endian; a short last element has its
// missing high bytes 0. Doublewords print signed. Every line, the last one
// too, ends with CR LF; the line suffix is left off the last line only.
void write_data(const common::IncludeFormat& format, common::ByteSource& source, common::TextSink& destination);

}  // namespace datainc
