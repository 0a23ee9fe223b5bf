// Block files and text files on the DOS file calls, with the pending I/O
// failure: a failing step is recorded, text output is skipped while one is
// pending, and nothing is thrown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/io_status.hpp"
#include "common/path.hpp"
#include "host/dos.hpp"

namespace common {

using Access = dos::Access;
using NameLookup = dos::NameLookup;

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

// A file read or written as raw bytes (record size one byte).
class BlockFile : public ByteSource, public ByteSink {
public:
    explicit BlockFile(IoStatus& io) : io_(io) {}
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    ~BlockFile() override;

    // Opens an existing file; a failure is recorded and the file stays closed.
    void open(const FileName& name, Access access, NameLookup lookup = NameLookup::any_case);
    bool is_open() const { return handle_ >= 0; }
    bool at_end() override;
    std::size_t read(std::span<std::byte> buffer) override;
    // The next read starts at `position`, counted from the start.
    void seek(std::uint64_t position);
    void close();
    // Creates or truncates the file, closing the one open here first.
    void create(const FileName& name);
    void write(std::span<const std::byte> bytes) override;
    // The size query; it leaves the position where it was. 0 on failure.
    std::uint64_t size();

private:
    IoStatus& io_;
    dos::Handle handle_ = -1;
    std::uint64_t position_ = 0;
};

// A text file: opened for reading only for the existence test, or created
// for output, which is gathered and written out in blocks.
class TextFile : public TextSink {
public:
    explicit TextFile(IoStatus& io) : io_(io) {}
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile() override;

    // The existence test: whether the file opens for reading. It stays open.
    bool open_for_reading(const FileName& name);
    // Creates or truncates the file, closing the one the test opened first.
    void create(const FileName& name, NameLookup lookup = NameLookup::any_case);
    bool write_text(std::string_view text) override;
    // Writes out the text given so far, for a program that tests each line.
    void flush();
    // Writes out what was given before any failure, then closes.
    void close();

private:
    void write_out(std::string_view bytes);

    IoStatus& io_;
    dos::Handle handle_ = -1;
    bool output_ = false;
    std::array<char, 4096> buffer_{};
    std::size_t used_ = 0;
};

// The same-file check: equal expanded names, or two names that lead to one
// existing file (a link).
bool same_file(const FileName& a, const FileName& b);

}  // namespace common
