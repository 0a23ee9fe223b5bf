// Fuzz target over the data writer of DATA2SRC. Byte 0 of the input picks
// one of the six include commands; byte 1 how many bytes the source gives
// at most per read (0: all it is asked for; otherwise 1 to 255, so reads
// end inside elements and lines); byte 2, when not 0, is how many writes
// the destination accepts before it refuses every further one, as a file
// with a pending failure does. The rest is the source.
// The text is read back here on its own terms and must give the source:
// - every line ends with CR LF and starts with the line prefix (TAB, the
//   directive, TAB; or two blanks), holds 8 fields joined by ", ", all but
//   the last line, which holds 1 to 8 and alone goes without the suffix;
// - every field is a decimal number right-aligned in its width (3, 5, 10;
//   a longer number whole), in the element size's range;
// - the values, little-endian, give the source bytes back, the last
//   element's missing high bytes 0; an empty source gives no text;
// - the text is also the one the tests' plain formatter writes.
// With a refusing destination, what was accepted is the start of that text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "datainc/data_writer.hpp"
#include "tests/datainc/expected_include.hpp"
#include "tests/fuzz/property.hpp"

namespace {

using fuzz::shown;

class MemorySource final : public common::ByteSource {
public:
    MemorySource(std::string_view bytes, std::size_t most_per_read) : bytes_(bytes), most_per_read_(most_per_read) {}
    bool at_end() override { return position_ >= bytes_.size(); }
    std::size_t read(std::span<std::byte> buffer) override {
        std::size_t n = std::min({buffer.size(), bytes_.size() - position_, most_per_read_});
        std::memcpy(buffer.data(), bytes_.data() + position_, n);
        position_ += n;
        return n;
    }

private:
    std::string_view bytes_;
    std::size_t most_per_read_;
    std::size_t position_ = 0;
};

class MemorySink final : public common::TextSink {
public:
    // Accepts `accepted` writes, then refuses; every write when negative.
    explicit MemorySink(int accepted) : accepted_(accepted) {}
    bool write_text(std::string_view text) override {
        if (accepted_ == 0) return false;
        if (accepted_ > 0) --accepted_;
        text_.append(text);
        return true;
    }
    const std::string& text() const { return text_; }

private:
    int accepted_;
    std::string text_;
};

struct Command {
    std::string_view text;      // the switch
    bool pascal;                // Turbo Pascal style
    std::size_t bytes;          // per element
    std::size_t width;          // of a field
    std::string_view prefix;    // of every line
    std::string_view suffix;    // of every line but the last
    std::int64_t lowest, highest;
};

constexpr Command commands[] = {
    {"-ab", false, 1, 3, "\tdb\t", "", 0, 255},
    {"-aw", false, 2, 5, "\tdw\t", "", 0, 65535},
    {"-ad", false, 4, 10, "\tdd\t", "", INT32_MIN, INT32_MAX},
    {"-pb", true, 1, 3, "  ", ",", 0, 255},
    {"-pw", true, 2, 5, "  ", ",", 0, 65535},
    {"-pd", true, 4, 10, "  ", ",", INT32_MIN, INT32_MAX},
};

[[noreturn]] void fail_at(std::string_view property, std::size_t line_number, std::string_view line) {
    fuzz::fail(property, "line " + std::to_string(line_number) + ": " + shown(line));
}

// A decimal field: blanks, then an optional "-" and digits without a
// leading zero (but "0" itself); as wide as the width or as the number.
std::int64_t field_value(std::string_view field, const Command& command, std::size_t line_number) {
    std::size_t blanks = field.find_first_not_of(' ');
    if (blanks == std::string_view::npos) fail_at("a field holds a number", line_number, field);
    std::string_view number = field.substr(blanks);
    if (field.size() != std::max(command.width, number.size()))
        fail_at("a field is the number right-aligned in its width, never cut", line_number, field);
    bool negative = number.front() == '-';
    std::string_view digits = number.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0') ||
        (negative && digits == "0"))
        fail_at("a field holds a decimal number", line_number, field);
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') fail_at("a field holds only decimal digits", line_number, field);
        value = value * 10 + (c - '0');
    }
    value = negative ? -value : value;
    if (value < command.lowest || value > command.highest)
        fail_at("a field lies in the range of its element size", line_number, field);
    return value;
}

// The values of the text, line by line.
std::vector<std::int64_t> read_back(std::string_view text, const Command& command) {
    std::vector<std::int64_t> values;
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos) fail_at("every line ends with CR LF", line_number, text);
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 2);
        bool last = text.empty();
        if (line.find_first_of("\r\n") != std::string_view::npos) fail_at("a line holds no CR or LF", line_number, line);
        if (line.substr(0, command.prefix.size()) != command.prefix)
            fail_at("every line starts with the line prefix", line_number, line);
        line.remove_prefix(command.prefix.size());
        if (!last && !command.suffix.empty()) {
            if (line.size() < command.suffix.size() || line.substr(line.size() - command.suffix.size()) != command.suffix)
                fail_at("every line but the last ends with the line suffix", line_number, line);
            line.remove_suffix(command.suffix.size());
        }
        std::size_t fields = 0;
        while (true) {
            std::size_t comma = line.find(", ");
            values.push_back(field_value(line.substr(0, comma), command, line_number));
            ++fields;
            if (comma == std::string_view::npos) break;
            line.remove_prefix(comma + 2);
        }
        if (last ? fields > 8 : fields != 8)
            fail_at("every line holds 8 fields, the last one 1 to 8", line_number, "");
    }
    return values;
}

void check_text(std::string_view source, const Command& command, const std::string& text) {
    std::vector<std::int64_t> values = read_back(text, command);
    std::size_t elements = (source.size() + command.bytes - 1) / command.bytes;
    if (values.size() != elements)
        fuzz::fail("one field per element, a short last one included",
                   std::to_string(values.size()) + " fields for " + std::to_string(source.size()) + " bytes");
    std::string bytes;
    for (std::int64_t value : values) {
        auto bits = static_cast<std::uint32_t>(value);
        for (std::size_t k = 0; k < command.bytes; ++k) bytes += static_cast<char>(bits >> (8 * k) & 0xFF);
    }
    if (bytes.substr(0, source.size()) != source)
        fuzz::fail("the fields, little-endian, give the source bytes back", shown(source) + " read back as " + shown(bytes));
    if (bytes.find_first_not_of('\0', source.size()) != std::string::npos)
        fuzz::fail("the missing high bytes of the last element are 0", shown(bytes.substr(source.size())));
    if (text != datainc_test::expected_include(std::string(source), static_cast<int>(command.bytes), command.pascal))
        fuzz::fail("the text is the one of the plain formatter", shown(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const Command& command = commands[data[0] % std::size(commands)];
    std::size_t most_per_read = data[1] == 0 ? SIZE_MAX : data[1];
    int accepted = data[2] == 0 ? -1 : data[2] - 1;
    std::string_view source(reinterpret_cast<const char*>(data) + 3, size - 3);

    MemorySource reader(source, most_per_read);
    MemorySink destination(accepted);
    datainc::write_data(common::match_include_command(command.text).value(), reader, destination);
    if (accepted < 0) {
        check_text(source, command, destination.text());
    } else {
        std::string full = datainc_test::expected_include(std::string(source), static_cast<int>(command.bytes),
                                                          command.pascal);
        if (full.compare(0, destination.text().size(), destination.text()) != 0 || destination.text().size() > full.size())
            fuzz::fail("a refusing destination holds the start of the text", shown(destination.text()));
    }
    return 0;
}
