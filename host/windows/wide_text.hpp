// UTF-8 and UTF-16 text, converted both ways exactly, for the names and
// the command line that the Windows body passes to and from the system.
// A lone surrogate (possible in a Windows name) travels as its own 3-byte
// sequence and comes back unchanged, so no name is ever replaced by
// another; nothing is best-fitted. Pure; no system headers.
#pragma once

#include <string>
#include <string_view>

namespace dos::wide {

std::string to_utf8(std::wstring_view text);
std::wstring to_utf16(std::string_view text);

}  // namespace dos::wide
