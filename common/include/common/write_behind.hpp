// Text written out by a second thread while the next blocks of it are
// put. A large include file costs about as much to write as to put, so
// doing both at once takes little more than the time of the writes. The
// sink is still called one write at a time and in order, with the same
// text: what it does, and what a file receives, are as without the thread.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "common/files.hpp"

namespace common {

class WriteBehind {
public:
    // Writes of a mebibyte measured fastest (smaller ones cost more calls,
    // larger ones no less).
    static constexpr std::size_t block_size = 1024 * 1024;

    explicit WriteBehind(TextSink& sink);
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    // Waits for the writes handed on; the text not handed on is dropped.
    ~WriteBehind();

    // Where the next text goes, from the start of a block; no write reads it.
    std::span<char> block() { return *blocks_[handed_ % block_count]; }
    // The first `size` characters of block() go to the sink behind the
    // caller's back; the next block becomes block() once it is free. False
    // when the sink refused some text before (a failure is pending).
    bool hand_on(std::size_t size);
    // Waits for the text handed on. Afterwards no write is in flight, so
    // the caller may use what the sink shares with it (the pending
    // failure) again. False when the sink refused any text.
    bool settle();
    // Settles, then writes the first `size` characters of block() on the
    // caller's thread: a run whose text fits one block starts no thread.
    bool write_out(std::size_t size);

private:
    // One being written, one ready for it and one being put: when the
    // text is put faster than it is written, the writing thread finds the
    // next block ready and never waits to be woken, and the caller's waits
    // cost nothing. (Four measured no faster.)
    static constexpr std::size_t block_count = 3;
    using Block = std::array<char, block_size>;

    void write_handed_on();
    // Waits until at least `count` blocks are written.
    void wait_written(std::size_t count);

    TextSink& sink_;
    // The first block from the start, the others once the thread starts:
    // a run whose text fits one block takes only one.
    std::array<std::unique_ptr<Block>, block_count> blocks_{std::make_unique_for_overwrite<Block>()};
    std::array<std::size_t, block_count> sizes_{};
    // Blocks counted from the start, each count raised by one thread only
    // and under the lock, after what it did to the blocks: so they order
    // the two threads' accesses to the blocks and `sizes_`. The caller's
    // thread, which alone raises `handed_`, reads it without the lock.
    std::mutex lock_;
    std::condition_variable handed_changed_;
    std::condition_variable written_changed_;
    std::size_t handed_ = 0;
    std::size_t written_ = 0;
    bool closing_ = false;  // tells the writing thread to end
    std::atomic<bool> refused_{false};  // set on either thread
    std::thread writer_;
};

}  // namespace common
