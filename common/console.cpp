// Console output with buffering for redirected output, and answer lines.
#include "common/console.hpp"

#include <cstring>
#include <string>

namespace common {

void Console::put(std::string_view text) {
    while (!text.empty()) {
        std::size_t room = buffer_.size() - used_;
        std::size_t part = text.size() < room ? text.size() : room;
        std::memcpy(buffer_.data() + used_, text.data(), part);
        used_ += part;
        text.remove_prefix(part);
        if (used_ == buffer_.size()) flush();
    }
}

void Console::write_line(std::string_view text) {
    if (io_.console_blocked()) return;
    put(text);
    put("\r\n");
    if (device_.is_device()) flush();
}

void Console::write_text(std::string_view text) {
    if (io_.console_blocked()) return;
    put(text);
    if (device_.is_device()) flush();
}

std::uint16_t Console::write_line_at_once(std::string_view text) {
    flush();
    std::string line(text);
    line += "\r\n";
    std::uint16_t failure = device_.write(line);
    io_.record_console(failure);
    return failure;
}

void Console::write_line_unconditionally(std::string_view text) {
    flush();
    put(text);
    put("\r\n");
    flush();
}

void Console::flush() {
    if (used_ == 0) return;
    io_.record_console(device_.write({buffer_.data(), used_}));
    used_ = 0;
}

std::optional<char> Console::read_answer() {
    flush();
    auto first = device_.read_byte();
    if (!first) return std::nullopt;
    if (*first == '\n') return '\r';  // an empty line gives the CR of its line end
    // The rest of the line is discarded, up to and including its LF.
    for (auto next = device_.read_byte(); next && *next != '\n'; next = device_.read_byte()) {
    }
    return *first;
}

}  // namespace common
