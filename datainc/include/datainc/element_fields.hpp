// The decimal fields of a full line of DATA2SRC: eight elements, each
// field with the ", " in front of it, put with whole stores of eight bytes.
// The hot path of large sources; the end of a source is written with
// common::put_decimal_field instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/include_command.hpp"
#include "common/text_buffer.hpp"

namespace datainc {

// Putting a field stores up to this many bytes beyond the end it gives;
// what follows the field overwrites them.
inline constexpr std::size_t field_slack = 3;

// The fields of all 65536 word values, each behind its ", ". A field
// looked up is cheaper than one worked out, but the table (512 KiB) is
// too large for the compiler to make, so a run that writes words makes it
// once.
class WordFields {
public:
    void make();
    // ", " and the field of width 5, the first character in the lowest byte.
    std::uint64_t text_of(std::uint16_t value) const { return fields_[value]; }

private:
    std::array<std::uint64_t, 65536> fields_;
};

// What every full line has around its fields: the line prefix (two to
// four characters) in front, the line suffix and CR LF behind, as the
// include format has them.
struct LineFrame {
    common::ElementSize size;
    common::ShortText head;
    common::ShortText end;
    const WordFields* words = nullptr;  // made, for lines of words
};

// The most a full line takes, the bytes stored beyond its end included.
inline constexpr std::size_t longest_full_line = 4 + 8 * 13 + 4;

// `lines` full lines of eight little-endian elements each, read from
// `elements`, put from `out` on, which has room for `lines` times
// longest_full_line; gives the end of the text.
char* put_full_lines(char* out, const std::byte* elements, std::size_t lines, const LineFrame& frame);

}  // namespace datainc
