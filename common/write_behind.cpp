// The second thread of WriteBehind: it writes the blocks handed on in
// their order, and sleeps only when none is waiting. A mutex and two
// condition variables, not std::atomic's wait: under the mingw-w64 GCC 12
// library that wait can miss a notification and sleep for ever.
#include "common/write_behind.hpp"

#include <string_view>
#include <system_error>

namespace common {

WriteBehind::WriteBehind(TextSink& sink) : sink_(sink) {}

WriteBehind::~WriteBehind() {
    settle();
    if (!writer_.joinable()) return;
    {
        std::lock_guard hold(lock_);
        closing_ = true;
    }
    handed_changed_.notify_one();
    writer_.join();
}

void WriteBehind::write_handed_on() {
    for (std::size_t done = 0;; ++done) {
        {
            std::unique_lock hold(lock_);
            handed_changed_.wait(hold, [&] { return handed_ > done || closing_; });
            // Closing comes only once every block is written.
            if (handed_ == done) return;
        }
        std::size_t at = done % block_count;
        if (!sink_.write_text({blocks_[at]->data(), sizes_[at]})) refused_ = true;
        {
            std::lock_guard hold(lock_);
            written_ = done + 1;
        }
        written_changed_.notify_one();
    }
}

void WriteBehind::wait_written(std::size_t count) {
    std::unique_lock hold(lock_);
    written_changed_.wait(hold, [&] { return written_ >= count; });
}

bool WriteBehind::settle() {
    wait_written(handed_);
    return !refused_;
}

bool WriteBehind::hand_on(std::size_t size) {
    if (!writer_.joinable()) {
        try {
            writer_ = std::thread(&WriteBehind::write_handed_on, this);
        } catch (const std::system_error&) {
            // No thread to be had: the text is written here, as it would
            // be without one.
            return write_out(size);
        }
    }
    {
        std::lock_guard hold(lock_);
        sizes_[handed_ % block_count] = size;
        ++handed_;
    }
    handed_changed_.notify_one();
    // The block that becomes block() is new, or was handed on block_count
    // blocks ago.
    std::unique_ptr<Block>& next = blocks_[handed_ % block_count];
    if (!next) {
        next = std::make_unique_for_overwrite<Block>();
    } else {
        wait_written(handed_ - block_count + 1);
    }
    return !refused_;
}

bool WriteBehind::write_out(std::size_t size) {
    settle();
    if (size > 0 && !sink_.write_text({block().data(), size})) refused_ = true;
    return !refused_;
}

}  // namespace common
