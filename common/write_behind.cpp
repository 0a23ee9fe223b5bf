// The second thread of WriteBehind: it writes the blocks handed on in
// their order, and sleeps only when none is waiting.
#include "common/write_behind.hpp"

#include <string_view>
#include <system_error>

namespace common {

WriteBehind::WriteBehind(TextSink& sink) : sink_(sink) {}

WriteBehind::~WriteBehind() {
    settle();
    if (!writer_.joinable()) return;
    handed_.store(closing, std::memory_order_release);
    handed_.notify_one();
    writer_.join();
}

void WriteBehind::write_handed_on() {
    for (std::size_t done = 0;; ++done) {
        std::size_t handed = handed_.load(std::memory_order_acquire);
        while (handed == done) {
            handed_.wait(handed, std::memory_order_acquire);
            handed = handed_.load(std::memory_order_acquire);
        }
        if (handed == closing) return;
        std::size_t at = done % block_count;
        if (!sink_.write_text({blocks_->at(at).data(), sizes_[at]})) refused_ = true;
        written_.store(done + 1, std::memory_order_release);
        written_.notify_one();
    }
}

void WriteBehind::wait_written(std::size_t count) {
    std::size_t written = written_.load(std::memory_order_acquire);
    while (written < count) {
        written_.wait(written, std::memory_order_acquire);
        written = written_.load(std::memory_order_acquire);
    }
}

bool WriteBehind::settle() {
    wait_written(handed_on_);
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
    sizes_[handed_on_ % block_count] = size;
    handed_.store(++handed_on_, std::memory_order_release);
    handed_.notify_one();
    // The block that becomes block() was handed on block_count blocks ago.
    if (handed_on_ >= block_count) wait_written(handed_on_ - block_count + 1);
    return !refused_;
}

bool WriteBehind::write_out(std::size_t size) {
    settle();
    if (size > 0 && !sink_.write_text({block().data(), size})) refused_ = true;
    return !refused_;
}

}  // namespace common
