// Usage texts and the overwrite confirmation.
#include "common/dialogue.hpp"

namespace common {

void write_lines(Console& console, std::span<const std::string_view> lines) {
    for (std::string_view line : lines) console.write_line(line);
}

Overwrite confirm_overwrite(Console& console) {
    console.write_text("WARNING: Output file already exists. ");
    while (true) {
        console.write_text("Overwrite? [Y]es, [N]o: ");
        auto answer = console.read_answer();
        if (!answer) return Overwrite::refuse;
        char c = (*answer >= 'a' && *answer <= 'z') ? static_cast<char>(*answer - 'a' + 'A') : *answer;
        if (c == 'Y') return Overwrite::proceed;
        if (c == 'N') return Overwrite::refuse;
    }
}

Overwrite confirm_overwrite(Console& console, IoStatus& io, TextFile& output, const FileName& name) {
    bool exists = output.open_for_reading(name);
    io.query();
    return exists ? confirm_overwrite(console) : Overwrite::proceed;
}

Overwrite confirm_overwrite(Console& console, IoStatus& io, BlockFile& output, const FileName& name) {
    output.open(name, Access::read_write);
    io.query();
    return output.is_open() ? confirm_overwrite(console) : Overwrite::proceed;
}

}  // namespace common
