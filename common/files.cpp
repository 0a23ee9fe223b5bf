// Block and text files with the pending I/O failure.
#include "common/files.hpp"

#include <algorithm>

namespace common {

BlockFile::~BlockFile() {
    if (is_open()) dos::close_file(handle_);
}

void BlockFile::open(const FileName& name, Access access, NameLookup lookup) {
    auto opened = dos::open_file(name.spelling, access, lookup);
    io_.record(opened.failure);
    if (opened.ok()) {
        handle_ = opened.value;
        position_ = 0;
    }
}

bool BlockFile::at_end() {
    if (!is_open()) return true;
    auto size = dos::file_size(handle_);
    io_.record(size.failure);
    return !size.ok() || position_ >= size.value;
}

std::size_t BlockFile::read(std::span<std::byte> buffer) {
    if (!is_open()) {
        io_.record(failure::file_not_open);
        return 0;
    }
    auto got = dos::read_file(handle_, buffer);
    io_.record(got.failure);
    position_ += got.value;
    return got.value;
}

void BlockFile::seek(std::uint64_t position) {
    if (!is_open()) {
        io_.record(failure::file_not_open);
        return;
    }
    std::uint16_t failure = dos::seek_file(handle_, position);
    io_.record(failure);
    if (failure == 0) position_ = position;
}

void BlockFile::create(const FileName& name) {
    if (is_open()) close();
    auto created = dos::create_file(name.spelling);
    io_.record(created.failure);
    if (created.ok()) {
        handle_ = created.value;
        position_ = 0;
    }
}

void BlockFile::write(std::span<const std::byte> bytes) {
    if (!is_open()) {
        io_.record(failure::file_not_open);
        return;
    }
    auto written = dos::write_file(handle_, bytes);
    io_.record(written.failure);
    position_ += written.value;
}

std::uint64_t BlockFile::size() {
    if (!is_open()) {
        io_.record(failure::file_not_open);
        return 0;
    }
    auto size = dos::file_size(handle_);
    io_.record(size.failure);
    return size.value;
}

void BlockFile::close() {
    if (!is_open()) {
        io_.record(failure::file_not_open);
        return;
    }
    io_.record(dos::close_file(handle_));
    handle_ = -1;
}

TextFile::~TextFile() {
    if (handle_ >= 0) dos::close_file(handle_);
}

bool TextFile::open_for_reading(const FileName& name) {
    auto opened = dos::open_file(name.spelling, dos::Access::read_only);
    io_.record(opened.failure);
    if (!opened.ok()) return false;
    handle_ = opened.value;
    output_ = false;
    return true;
}

void TextFile::create(const FileName& name, NameLookup lookup) {
    if (handle_ >= 0) close();
    auto created = dos::create_file(name.spelling, lookup);
    io_.record(created.failure);
    if (created.ok()) {
        handle_ = created.value;
        output_ = true;
        used_ = 0;
    }
}

void TextFile::write_out(std::string_view bytes) {
    auto written = dos::write_file(handle_, std::as_bytes(std::span(bytes.data(), bytes.size())));
    io_.record(written.failure);
}

void TextFile::flush() {
    if (used_ > 0) write_out({buffer_.data(), used_});
    used_ = 0;
}

bool TextFile::write_text(std::string_view text) {
    if (io_.files_blocked()) return false;
    if (handle_ < 0 || !output_) {
        io_.record(failure::file_not_open);
        return false;
    }
    if (text.size() > buffer_.size() - used_) {
        flush();
        if (io_.files_blocked()) return false;
        // Large blocks go out directly rather than through the buffer.
        if (text.size() >= buffer_.size()) {
            write_out(text);
            return true;
        }
    }
    // std::copy, not memcpy: an empty text may have no data pointer.
    std::copy(text.begin(), text.end(), buffer_.data() + used_);
    used_ += text.size();
    return true;
}

void TextFile::close() {
    if (handle_ < 0) {
        io_.record(failure::file_not_open);
        return;
    }
    if (output_) flush();
    io_.record(dos::close_file(handle_));
    handle_ = -1;
    output_ = false;
}

bool same_file(const FileName& a, const FileName& b) {
    return a.expanded == b.expanded || dos::same_existing_file(a.spelling, b.spelling);
}

}  // namespace common
