// Block and text files, and their sources and sinks under the pending
// failure.
#include "common/files.hpp"

#include <tuple>

#include "common/command_line.hpp"
#include "common/text_buffer.hpp"
#include "host/dos.hpp"

namespace common {

// Wraps the DOS file calls in BlockFile for raw bytes and TextFile for gathered text, and adapts
// both to the sources and sinks a worker uses. The file classes hand failures back to their
// caller, while the adapters record them as the pending failure under the file's name, or in
// read_on() hold them until asked. TextFile keeps text in a buffer, so flush() or close() has to
// run before the object is destroyed: the destructor only closes the handle.
BlockFile::~BlockFile() {
    if (is_open()) std::ignore = dos::close_file(handle_);
}

// Handle, position and name change only on success, so a failed open leaves the object as it was.
Failure BlockFile::take_opened(dos::Result<dos::Handle> opened, const std::string& name) {
    if (opened.ok()) {
        handle_ = opened.value;
        position_ = 0;
        name_ = name;
    }
    return opened.failure;
}

Failure BlockFile::open(const FileName& name, Access access) {
    return take_opened(dos::open_file(name.spelling, access), name.typed);
}

Failure BlockFile::open(const EntryName& name, Access access) {
    return take_opened(dos::open_entry({name.directory, name.host_name}, access), name.shown);
}

Failure BlockFile::create(const FileName& name) {
    if (is_open()) std::ignore = close();
    // Set before the attempt, so that name() also gives the right file when creation fails.
    name_ = name.typed;
    auto created = dos::create_file(name.spelling);
    if (created.ok()) {
        handle_ = created.value;
        position_ = 0;
    }
    return created.failure;
}

dos::Result<std::size_t> BlockFile::read(std::span<std::byte> buffer) {
    if (!is_open()) return {0, Failure::file_not_open};
    auto got = dos::read_file(handle_, buffer);
    // Counts the bytes really transferred, which may be fewer than the buffer holds; FileSource
    // compares this position with the size to find the end.
    position_ += got.value;
    return got;
}

dos::Result<std::size_t> BlockFile::write(std::span<const std::byte> bytes) {
    if (!is_open()) return {0, Failure::file_not_open};
    auto written = dos::write_file(handle_, bytes);
    position_ += written.value;
    return written;
}

Failure BlockFile::seek(std::uint64_t position) {
    if (!is_open()) return Failure::file_not_open;
    Failure failure = dos::seek_file(handle_, position);
    // A failed seek leaves the recorded position unchanged.
    if (!dos::failed(failure)) position_ = position;
    return failure;
}

dos::Result<std::uint64_t> BlockFile::size() {
    if (!is_open()) return {0, Failure::file_not_open};
    return dos::file_size(handle_);
}

bool BlockFile::is_stream() const { return is_open() && dos::is_stream(handle_); }

bool BlockFile::is_console_input() const { return is_open() && dos::is_console_input(handle_); }

Failure BlockFile::close() {
    if (!is_open()) return Failure::file_not_open;
    Failure failure = dos::close_file(handle_);
    handle_ = dos::no_handle;
    return failure;
}

TextFile::~TextFile() {
    if (is_open()) std::ignore = dos::close_file(handle_);
}

Failure TextFile::open_for_reading(const FileName& name) {
    auto opened = dos::open_file(name.spelling, dos::Access::read_only);
    if (opened.ok()) {
        handle_ = opened.value;
        output_ = false;
        name_ = name.typed;
    }
    return opened.failure;
}

Failure TextFile::take_created(dos::Result<dos::Handle> created) {
    if (created.ok()) {
        handle_ = created.value;
        output_ = true;
        used_ = 0;
    }
    return created.failure;
}

Failure TextFile::create(const FileName& name) {
    if (is_open()) std::ignore = close();
    name_ = name.typed;
    return take_created(dos::create_file(name.spelling));
}

Failure TextFile::create(const EntryName& name) {
    if (is_open()) std::ignore = close();
    name_ = name.shown;
    return take_created(dos::create_entry({name.directory, name.host_name}));
}

Failure TextFile::write_out(std::string_view bytes) {
    return dos::write_file(handle_, std::as_bytes(std::span(bytes.data(), bytes.size()))).failure;
}

Failure TextFile::flush() {
    Failure failure = used_ > 0 ? write_out({buffer_.data(), used_}) : Failure::none;
    // Reset whatever the write gave, so a later flush() or close() does not write the same bytes
    // again.
    used_ = 0;
    return failure;
}

Failure TextFile::write_text(std::string_view text) {
    // A file opened by the existence test is open but not for output, and is refused in the same
    // way as a closed one.
    if (!is_open() || !output_) return Failure::file_not_open;
    // With 4000 of the 4096 bytes used, a text of 96 still fits and stays in the buffer, while one
    // of 97 forces the gathered text out first. That order matters for large blocks too, which
    // would otherwise overtake the text before them.
    if (text.size() > buffer_.size() - used_) {
        if (Failure failure = flush(); dos::failed(failure)) return failure;
        // Large blocks go out directly rather than through the buffer.
        if (text.size() >= buffer_.size()) return write_out(text);
    }
    used_ = static_cast<std::size_t>(put_text(buffer_.data() + used_, text) - buffer_.data());
    return Failure::none;
}

Failure TextFile::close() {
    if (!is_open()) return Failure::file_not_open;
    Failure failure = output_ ? flush() : Failure::none;
    Failure closed = dos::close_file(handle_);
    handle_ = dos::no_handle;
    output_ = false;
    // The handle is given up in either case; a failure to write the last text takes precedence
    // over one from closing.
    return dos::failed(failure) ? failure : closed;
}

bool FileSource::at_end() {
    if (!file_.is_open()) return true;
    if (stream_) {
        // A byte already read ahead is kept until read() takes it, so repeated calls do not
        // consume more of the stream.
        if (!ahead_ && !stream_ended_) {
            std::byte next{};
            auto got = file_.read(std::span(&next, 1));
            pending_.record(got.failure, file_.name());
            if (got.value == 1) ahead_ = next;
            else stream_ended_ = true;
        }
        return !ahead_;
    }
    auto size = file_.size();
    pending_.record(size.failure, file_.name());
    // A failed size query counts as the end, which stops a worker that loops until at_end().
    return !size.ok() || file_.position() >= size.value;
}

std::size_t FileSource::read(std::span<std::byte> buffer) {
    std::size_t done = 0;
    // The byte at_end() took from the stream comes first, or it would be lost. With a buffer of
    // 512 and one byte ahead, the file is asked for the remaining 511.
    if (ahead_ && !buffer.empty()) {
        buffer[0] = *ahead_;
        ahead_.reset();
        done = 1;
    }
    if (done == buffer.size() || stream_ended_) return done;
    auto got = file_.read(buffer.subspan(done));
    pending_.record(got.failure, file_.name());
    // A stream that gives less than was asked for is taken as ended, and later calls do not read
    // from it again.
    if (stream_ && got.value < buffer.size() - done) stream_ended_ = true;
    return done + got.value;
}

// Unlike TextFileSink, this does not look at the pending failure before writing.
void FileSink::write(std::span<const std::byte> bytes) {
    pending_.record(file_.write(bytes).failure, file_.name());
}

bool TextFileSink::write_text(std::string_view text) {
    if (pending_.blocks_files()) return false;
    Failure failure = file_.write_text(text);
    pending_.record(failure, file_.name());
    // False therefore also means that this very write failed, not only that the text was skipped.
    return !dos::failed(failure);
}

bool same_file(const FileName& a, const FileName& b) {
    // Equal expanded names settle it without asking the host, which also covers a destination that
    // does not exist yet.
    return a.expanded == b.expanded || dos::same_existing_file(a.spelling, b.spelling);
}

}  // namespace common

namespace common {

std::string same_file_line(const FileName& source, const FileName& destination) {
    return source.typed + " and " + destination.typed + ": one file named twice";
}

std::string open_failure_line(const FileName& name, Failure failure) {
    std::string line = name.typed + ": " + std::string(failure_text(failure));
    if (failure == Failure::access_denied && dos::is_directory(name.spelling)) line += " (a directory)";
    return line + name_hint(name.typed);
}

std::string name_hint(std::string_view typed) {
    if (looks_like_option(typed)) return "; " + option_rule(typed);
    if (typed != "-") return {};
    const dos::HostNames names = dos::host_names();
    const std::string console = names.console_input == names.console_output
                                    ? "standard input and output are " + std::string(names.console_input)
                                    : "standard input is " + std::string(names.console_input) +
                                          ", standard output " + std::string(names.console_output);
    return "; - is a file name to these programs: " + console;
}

std::optional<std::string> written_name_warning(const FileName& name) {
    std::string hint = name_hint(name.typed);
    if (hint.empty()) return std::nullopt;
    return name.typed + ": warning: written as a file of that name" + hint;
}

}  // namespace common
