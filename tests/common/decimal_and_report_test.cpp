// Decimal fields and the run-time error report line.
#include <gtest/gtest.h>

#include "common/decimal.hpp"
#include "common/runtime_error.hpp"

namespace {

// The width is a minimum: 4660 in width 5 gets one leading blank, and 1000 in width 3 keeps its
// four digits. INT64_MIN is a case of its own because its magnitude does not fit in an int64_t.
TEST(DecimalField, RightAlignedNeverCut) {
    struct Row {
        std::int64_t value;
        int width;
        const char* text;
    };
    const Row rows[] = {
        {0, 3, "  0"},
        {255, 3, "255"},
        {1000, 3, "1000"},  // longer than the width: written whole
        {4660, 5, " 4660"},
        {65535, 5, "65535"},
        {-1, 10, "        -1"},
        {INT32_MIN, 10, "-2147483648"},
        {INT32_MAX, 10, "2147483647"},
        {-128, 4, "-128"},
        {99, 0, "99"},
        {INT64_MIN, 0, "-9223372036854775808"},
        {7, 25, "                        7"},
    };
    for (const Row& row : rows) {
        char buffer[32];  // room for the widest row
        // The text ends at the returned pointer, so the check needs no terminating zero.
        char* end = common::put_decimal_field(buffer, row.value, row.width);
        EXPECT_EQ(std::string(buffer, end), row.text) << row.value;
    }
}

TEST(RuntimeErrorReport, ThreeDecimalDigitsAndTwoHexGroups) {
    using dos::Failure;
    // The failure's number is padded to three digits and each address half to four upper-case hex
    // digits: 5 gives 005, A1h gives 00A1.
    EXPECT_EQ(common::runtime_error_line(Failure::division_by_zero, {3, 4}), "Runtime error 200 at 0003:0004.");
    EXPECT_EQ(common::runtime_error_line(Failure::access_denied, {5, 0xA1}), "Runtime error 005 at 0005:00A1.");
    EXPECT_EQ(common::runtime_error_line(Failure::general_failure, {1, 0xBEEF}), "Runtime error 162 at 0001:BEEF.");
}

}  // namespace
