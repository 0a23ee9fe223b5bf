// Text put into a fixed buffer: the one copy helper of the writers.
#pragma once

#include <algorithm>
#include <string_view>

namespace common {

// Copies `text` to `out` and gives the end of what was written. std::copy,
// not memcpy: an empty text may have no data pointer.
inline char* put_text(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

}  // namespace common
