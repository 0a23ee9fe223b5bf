// The plain types of the DOS services that the layers above the host hold
// on to: an open file's handle, the access it is opened with, and the
// attributes of a directory entry. Pure; no system headers.
#pragma once

#include <cstdint>

namespace dos {

// An open file, as the host numbers it.
using Handle = std::intptr_t;
inline constexpr Handle no_handle = -1;

enum class Access { read_only, read_write };

// Directory entry attributes, as DOS reports them in a directory search
// and takes them in its mask.
namespace attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t volume_label = 0x08;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
inline constexpr std::uint8_t all = 0x3F;
}  // namespace attribute

}  // namespace dos
