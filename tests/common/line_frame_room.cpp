// An include format whose line prefix is longer than the room of its
// frame does not compile. Built twice by tests/common/CMakeLists.txt: as
// it is, with a prefix that fits, and with LINE_PREFIX_TOO_LONG, which
// must fail.
#include <string_view>

#include "common/include_command.hpp"

namespace {

#ifdef LINE_PREFIX_TOO_LONG
constexpr std::string_view prefix = "\tdb.by\t";  // seven characters, for a room of four
#else
constexpr std::string_view prefix = "\tdb\t";
#endif

[[maybe_unused]] constexpr common::IncludeFormat format = common::framed(
    {"-ab", common::ElementSize::byte, common::IncludeStyle::assembly, "db", prefix, "", "a byte", {-128, 255}});

}  // namespace
