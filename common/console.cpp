// Console output with buffering for redirected output, and answer lines.
#include "common/console.hpp"

#include <algorithm>
#include <string>

namespace common {

// Gathers output in a fixed buffer and passes it to the device when the buffer is full, after each
// message if standard output is a device, and before an answer is read. put() leaves the buffer
// with room for at least one byte, so its loop always advances, and text longer than the buffer
// goes out in pieces. Write failures end up in the shared pending failure, which write_line() and
// write_text() consult before they add anything.
void Console::put(std::string_view text) {
    while (!text.empty()) {
        std::size_t room = buffer_.size() - used_;
        std::size_t part = text.size() < room ? text.size() : room;
        std::copy_n(text.data(), part, buffer_.data() + used_);
        used_ += part;
        text.remove_prefix(part);
        if (used_ == buffer_.size()) flush();
    }
}

void Console::write_line(std::string_view text) {
    if (pending_.blocks_console()) return;
    put(text);
    put("\r\n");
    if (device_.is_device()) flush();
}

void Console::write_text(std::string_view text) {
    if (pending_.blocks_console()) return;
    put(text);
    if (device_.is_device()) flush();
}

dos::Failure Console::write_line_at_once(std::string_view text) {
    // Text gathered earlier goes out first, so the lines keep their order.
    flush();
    std::string line(text);
    line += "\r\n";
    dos::Failure failure = device_.write(line);
    pending_.record_console(failure);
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
    pending_.record_console(device_.write({buffer_.data(), used_}));
    // The buffer is emptied even after a failed write, so the same bytes are not tried again.
    used_ = 0;
}

std::optional<char> Console::read_answer() {
    flush();
    if (input_ended_) return std::nullopt;
    auto line = device_.read_line();
    if (!line) return std::nullopt;
    if (line->empty()) return '\r';  // an empty line gives the CR of its line end
    return line->front();
}

}  // namespace common
