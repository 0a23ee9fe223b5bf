// The command tail taken apart into parameters, and the integer parameter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Parameters of one run. Every character of code 20h or less separates
// them; quotes are ordinary characters.
class Parameters {
public:
    explicit Parameters(std::string_view command_tail);
    int count() const { return static_cast<int>(texts_.size()); }
    // Parameter n, counted from 1; empty text beyond the count.
    std::string_view operator[](int n) const;

private:
    std::vector<std::string> texts_;
};

// An optional sign, then decimal digits or "$" and hexadecimal digits;
// nothing else. Decimal values must fit 32 signed bits; hexadecimal ones
// may have eight significant digits and are read as two's complement.
std::optional<std::int32_t> parse_integer(std::string_view text);

}  // namespace common
