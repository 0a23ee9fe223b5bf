// The include text of a data file written out plainly, element by element.
#include "tests/datainc/expected_include.hpp"

#include <cstdint>
#include <vector>

namespace datainc_test {

// Pads all elements into fields first and lays out lines afterwards, because the comma at a line's
// end depends on whether more fields follow. Empty input gives empty text.
std::string expected_include(const std::string& bytes, int element_bytes, bool pascal) {
    const std::size_t width = element_bytes == 1 ? 3 : element_bytes == 2 ? 5 : 10;
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(element_bytes)) {
        std::uint32_t value = 0;
        // A last element cut short keeps zero high bytes: 34h 12h read as a doubleword gives 4660.
        for (int k = 0; k < element_bytes && at + static_cast<std::size_t>(k) < bytes.size(); ++k)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]))
                     << (8 * k);
        std::string field = element_bytes == 4 ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(value);
        // The size test keeps the unsigned subtraction from wrapping: -2147483648 has 11
        // characters, one more than the doubleword width.
        if (field.size() < width) field.insert(0, width - field.size(), ' ');
        fields.push_back(field);
    }
    const std::string directive = element_bytes == 1 ? "db" : element_bytes == 2 ? "dw" : "dd";
    std::string text;
    for (std::size_t first = 0; first < fields.size(); first += 8) {
        text += pascal ? "  " : "\t" + directive + "\t";
        for (std::size_t i = first; i < fields.size() && i < first + 8; ++i) {
            if (i > first) text += ", ";
            text += fields[i];
        }
        // With nine fields the first line gets the comma (8 < 9) and the second does not (16 < 9
        // fails).
        if (pascal && first + 8 < fields.size()) text += ",";
        text += "\r\n";
    }
    return text;
}

}  // namespace datainc_test
