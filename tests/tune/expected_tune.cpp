// Expected tune files by offsets and bytes.
#include "tests/tune/expected_tune.hpp"

#include <algorithm>
#include <cstdio>

namespace tune_test {
namespace {

// Low byte first: 352 (0160h) is stored as 60 01. Both bytes must already exist in the string.
void put_word(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Shows up to four bytes on either side of `at`, with that byte in brackets. When `at` equals the
// size, as when one string is a prefix of the other, only the last four bytes appear, without
// brackets.
std::string hex_around(const std::string& bytes, std::size_t at) {
    std::string text;
    std::size_t from = at < 4 ? 0 : at - 4;
    for (std::size_t i = from; i < std::min(bytes.size(), at + 5); ++i) {
        char item[8];
        // The cast keeps bytes from 80h up from being sign-extended, which would print as FFFFFF80
        // and overrun the eight-character item.
        std::snprintf(item, sizeof item, i == at ? "[%02X] " : "%02X ", static_cast<unsigned char>(bytes[i]));
        text += item;
    }
    return text;
}

}  // namespace

TuneBytes::TuneBytes(const Header& header, std::size_t size, std::size_t pattern_area)
    : bytes_(std::string(std::min(size, pattern_area), '\0') +
             std::string(size > pattern_area ? size - pattern_area : 0, '\xFF')) {
    std::string fixed(64, '\0');
    fixed.replace(0, 4, "XAT\x10");
    std::string name = header.name;
    // Cuts or pads to exactly 28 bytes, so the replace keeps the header at 64 bytes and the
    // offsets below hold.
    name.resize(28, '\0');
    fixed.replace(4, 28, name);
    put_word(fixed, 36, header.channels);
    put_word(fixed, 38, header.orders);
    put_word(fixed, 40, header.instruments);
    put_word(fixed, 42, header.patterns);
    fixed[48] = static_cast<char>(header.global_volume);
    fixed[49] = static_cast<char>(header.speed);
    fixed[50] = static_cast<char>(header.tempo);
    put_word(fixed, 62, header.pattern_area_offset);
    at(0, fixed);
}

// Overwrites in place, so the size never changes and a later call wins where ranges overlap. Bytes
// that would pass the end fail the test and change nothing.
TuneBytes& TuneBytes::at(std::size_t offset, const std::string& bytes) {
    if (offset + bytes.size() > bytes_.size()) {
        ADD_FAILURE() << "expected bytes at " << offset << " lie beyond the expected file of " << bytes_.size();
        return *this;
    }
    bytes_.replace(offset, bytes.size(), bytes);
    return *this;
}

// Any negative value becomes 0xFF, so a given 255 looks the same as a field left out.
std::string cell(int note, int instrument, int volume, int command, int info) {
    std::string bytes;
    for (int value : {note, instrument, volume, command, info}) bytes += static_cast<char>(value < 0 ? 0xFF : value);
    return bytes;
}

::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "got " << got.size() << " bytes, expected " << expected.size()
                                         << "; first difference at offset " << at << ": got " << hex_around(got, at)
                                         << "expected " << hex_around(expected, at);
}

}  // namespace tune_test
