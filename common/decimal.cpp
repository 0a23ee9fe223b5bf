// Decimal fields, two digits at a time: the data writer formats millions
// of them.
#include "common/decimal.hpp"

#include <array>
#include <cstring>

namespace common {
namespace {

int digit_count(std::uint64_t magnitude) {
    int digits = 1;
    for (; magnitude >= 10000; magnitude /= 10000) digits += 4;
    if (magnitude >= 1000) return digits + 3;
    if (magnitude >= 100) return digits + 2;
    return magnitude >= 10 ? digits + 1 : digits;
}

}  // namespace

// The digits are written from the end of the field towards its start,
// straight into place.
char* put_decimal_field(char* out, std::int64_t value, int width) {
    bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    int length = digit_count(magnitude) + (negative ? 1 : 0);
    if (width > length) {
        std::memset(out, ' ', static_cast<std::size_t>(width - length));
        out += width - length;
    }
    char* end = out + length;
    char* p = end;
    while (magnitude >= 100) {
        p -= 2;
        std::memcpy(p, &digit_pairs[(magnitude % 100) * 2], 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        p -= 2;
        std::memcpy(p, &digit_pairs[magnitude * 2], 2);
    } else {
        *--p = static_cast<char>('0' + magnitude);
    }
    if (negative) *--p = '-';
    return end;
}

}  // namespace common
