// Expected tune files for the tune tests, written by offsets and bytes:
// the fixed header from its field values, and a file that is zero up to
// its pattern area and 0xFF from there, with given bytes put at given
// offsets. Offsets are literal numbers, worked out by hand in each test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tune_test {

// Field values of the fixed header (the first 64 bytes).
struct Header {
    std::string name;  // the 28 bytes of the S3M name field, zero-padded
    std::uint16_t channels = 0;
    std::uint16_t orders = 0;
    std::uint16_t instruments = 0;
    std::uint16_t patterns = 1;
    std::uint8_t global_volume = 64;
    std::uint8_t speed = 6;
    std::uint8_t tempo = 125;
    std::uint16_t pattern_area_offset = 21;
};

class TuneBytes {
public:
    // `size` bytes: zero below `pattern_area` (16 x pattern-area offset),
    // 0xFF from there on, with the fixed header in front.
    TuneBytes(const Header& header, std::size_t size, std::size_t pattern_area);
    // Puts `bytes` at `offset`.
    TuneBytes& at(std::size_t offset, const std::string& bytes);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A 5-byte cell: note and instrument, volume, command and info (0xFF for
// the ones left out, as -1 here).
std::string cell(int note, int instrument, int volume, int command, int info);

// Two byte strings that must be equal: on a mismatch, the sizes and the
// first differing offset with a few bytes around it.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected);

}  // namespace tune_test
