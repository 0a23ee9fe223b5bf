// Block files and text files on the DOS file calls. Every call gives its
// failure as a value; the DOS rule of the programs that go on after a
// failing file step (record it as the pending failure, skip text while one
// is pending) lives in the worker-facing sources and sinks below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/path.hpp"
#include "common/pending_failure.hpp"
#include "host/types.hpp"

namespace common {

using Access = dos::Access;

// A file found by the directory search, or named after one: shown in its
// DOS form, opened by the host entry's own name inside its directory (see
// dos::EntryPath), so that no character of that name is read as a
// separator, a drive or a wildcard.
struct EntryName {
    std::string shown;      // the DOS form: what the messages show
    std::string directory;  // a DOS path; empty for the current directory
    std::string host_name;  // exactly as the host spells the entry
};

// Where a worker reads raw bytes from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The read position is at or beyond the size, asked afresh each time.
    virtual bool at_end() = 0;
    // Reads up to buffer.size() bytes; fewer only at the end or on failure.
    virtual std::size_t read(std::span<std::byte> buffer) = 0;
};

// Where a worker writes text to.
class TextSink {
public:
    virtual ~TextSink() = default;
    // False when the text was skipped because a failure is pending.
    virtual bool write_text(std::string_view text) = 0;
};

// Where a worker writes raw bytes to.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // One block write; it takes place whatever failure is pending.
    virtual void write(std::span<const std::byte> bytes) = 0;
};

// A file read or written as raw bytes (record size one byte). A call on a
// file that is not open fails with Failure::file_not_open.
class BlockFile {
public:
    BlockFile() = default;
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    ~BlockFile();

    // Opens an existing file; on a failure it stays closed.
    [[nodiscard]] Failure open(const FileName& name, Access access);
    [[nodiscard]] Failure open(const EntryName& name, Access access);
    // Creates or truncates the file, closing the one open here first.
    [[nodiscard]] Failure create(const FileName& name);
    bool is_open() const { return handle_ != dos::no_handle; }
    const std::string& name() const { return name_; }
    std::uint64_t position() const { return position_; }

    dos::Result<std::size_t> read(std::span<std::byte> buffer);
    dos::Result<std::size_t> write(std::span<const std::byte> bytes);
    // The next read starts at `position`, counted from the start.
    [[nodiscard]] Failure seek(std::uint64_t position);
    // The size query; it leaves the position where it was. A stream has
    // no size (0).
    dos::Result<std::uint64_t> size();
    bool is_stream() const;
    // The same stream as the answers on standard input.
    bool is_console_input() const;
    [[nodiscard]] Failure close();

private:
    Failure take_opened(dos::Result<dos::Handle> opened, const std::string& name);

    dos::Handle handle_ = dos::no_handle;
    std::uint64_t position_ = 0;
    std::string name_;
};

// A text file: opened for reading only for the existence test, or created
// for output, which is gathered and written out in blocks.
class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // The existence test: whether the file opens for reading. It stays open.
    [[nodiscard]] Failure open_for_reading(const FileName& name);
    // Creates or truncates the file, closing the one the test opened first.
    [[nodiscard]] Failure create(const FileName& name);
    [[nodiscard]] Failure create(const EntryName& name);
    bool is_open() const { return handle_ != dos::no_handle; }
    const std::string& name() const { return name_; }
    // Gathers the text; a full buffer is written out.
    [[nodiscard]] Failure write_text(std::string_view text);
    // Writes out the text given so far, for a program that tests each line.
    [[nodiscard]] Failure flush();
    // Writes out what was given, then closes.
    [[nodiscard]] Failure close();

private:
    Failure take_created(dos::Result<dos::Handle> created);
    Failure write_out(std::string_view bytes);

    dos::Handle handle_ = dos::no_handle;
    bool output_ = false;
    std::string name_;
    std::array<char, 4096> buffer_{};
    std::size_t used_ = 0;
};

// A block file as a worker's source: a failing read is recorded as the
// pending failure. A file is at its end at its size; a stream when a read
// gives nothing, which is found by reading one byte ahead.
class FileSource final : public ByteSource {
public:
    FileSource(BlockFile& file, PendingFailure& pending)
        : file_(file), pending_(pending), stream_(file.is_stream()) {}
    bool at_end() override;
    std::size_t read(std::span<std::byte> buffer) override;

private:
    BlockFile& file_;
    PendingFailure& pending_;
    bool stream_;
    std::optional<std::byte> ahead_;  // the byte read ahead of a stream
    bool stream_ended_ = false;
};

// A block file as a worker's destination: every write takes place, a
// failing one is recorded.
class FileSink final : public ByteSink {
public:
    FileSink(BlockFile& file, PendingFailure& pending) : file_(file), pending_(pending) {}
    void write(std::span<const std::byte> bytes) override;

private:
    BlockFile& file_;
    PendingFailure& pending_;
};

// A text file as a worker's destination: text is skipped while a failure
// is pending, a failing write is recorded.
class TextFileSink final : public TextSink {
public:
    TextFileSink(TextFile& file, PendingFailure& pending) : file_(file), pending_(pending) {}
    bool write_text(std::string_view text) override;

private:
    TextFile& file_;
    PendingFailure& pending_;
};

// The same-file check: equal expanded names, or two names that lead to one
// existing file (a link).
bool same_file(const FileName& a, const FileName& b);

// Lines for standard error: two names of one file, as typed; a file that
// did not open, with the reason ("logo.bin: file not found") and what the
// name was most likely meant as (see name_hint).
std::string same_file_line(const FileName& source, const FileName& destination);
std::string open_failure_line(const FileName& name, Failure failure);

// What a file name typed as "-" (standard input or output to many other
// programs) or as an option ("--yes" after the parameters) was most likely
// meant as, for the end of a line about it: "; ..."; empty for any other
// name.
std::string name_hint(std::string_view typed);
// The warning of a run that wrote a file so named, which the user most
// likely did not mean to make; nothing for any other name.
std::optional<std::string> written_name_warning(const FileName& name);

}  // namespace common
