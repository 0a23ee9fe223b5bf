// Text written behind: every block reaches the sink whole, in order and
// one at a time, a text of one block without a second thread, and a
// refusal comes back to the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/write_behind.hpp"

namespace {

using common::WriteBehind;

// Keeps every write with the thread that made it; refuses from write
// number `accepted` on, and can be slow, so that blocks queue up.
class RecordingSink final : public common::TextSink {
public:
    explicit RecordingSink(std::size_t accepted = SIZE_MAX, std::chrono::microseconds pause = {})
        : accepted_(accepted), pause_(pause) {}
    bool write_text(std::string_view text) override {
        // Two writes at once would break the order of a file's text.
        EXPECT_FALSE(writing_.exchange(true)) << "a write began before the one before it ended";
        std::this_thread::sleep_for(pause_);
        writes.emplace_back(text);
        threads.insert(std::this_thread::get_id());
        writing_ = false;
        return writes.size() <= accepted_;
    }
    std::string text() const {
        std::string all;
        for (const std::string& write : writes) all += write;
        return all;
    }
    std::vector<std::string> writes;
    std::set<std::thread::id> threads;

private:
    std::size_t accepted_;
    std::chrono::microseconds pause_;
    std::atomic<bool> writing_{false};
};

// Fills block() with `size` characters that tell each block apart.
void put(WriteBehind& text, std::size_t size, char first) {
    auto block = text.block();
    ASSERT_LE(size, block.size());
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>(first + i % 7);
}

TEST(WriteBehind, EveryBlockReachesTheSinkInOrderOnOneOtherThread) {
    for (auto pause : {std::chrono::microseconds(0), std::chrono::microseconds(2000)}) {
        RecordingSink sink(SIZE_MAX, pause);
        std::string expected;
        {
            WriteBehind text(sink);
            // More blocks than the writer has, of different sizes.
            for (std::size_t i = 0; i < 11; ++i) {
                std::size_t size = i % 3 == 0 ? WriteBehind::block_size : 1000 + i;
                put(text, size, static_cast<char>('a' + i));
                expected.append(text.block().data(), size);
                EXPECT_TRUE(text.hand_on(size));
            }
            put(text, 5, 'z');
            expected.append(text.block().data(), 5);
            EXPECT_TRUE(text.write_out(5));
            // Nothing is in flight after write_out: all of it is there.
            EXPECT_EQ(sink.writes.size(), 12u);
            EXPECT_EQ(sink.text(), expected) << "pause " << pause.count();
        }
        EXPECT_EQ(sink.threads.size(), 2u) << "the last write is the caller's own";
        EXPECT_EQ(sink.threads.count(std::this_thread::get_id()), 1u);
    }
}

TEST(WriteBehind, TextOfOneBlockIsWrittenWithoutASecondThread) {
    RecordingSink sink;
    {
        WriteBehind text(sink);
        put(text, 300, 'a');
        EXPECT_TRUE(text.write_out(300));
        EXPECT_TRUE(text.write_out(0));
    }
    ASSERT_EQ(sink.writes.size(), 1u) << "an empty text is not written";
    EXPECT_EQ(sink.writes[0].size(), 300u);
    EXPECT_EQ(sink.threads, std::set{std::this_thread::get_id()});
}

TEST(WriteBehind, ARefusalComesBackAndTheSinkSeesEveryLaterBlock) {
    RecordingSink sink(2, std::chrono::microseconds(500));
    WriteBehind text(sink);
    bool told = false;
    for (int i = 0; i < 8; ++i) {
        put(text, 100, 'a');
        if (!text.hand_on(100)) told = true;
    }
    // The third write was refused; the caller hears of it by the time
    // the text is settled, and the sink decides about each later block.
    EXPECT_FALSE(text.settle());
    EXPECT_TRUE(told) << "eight blocks through three places: the refusal came back during them";
    EXPECT_EQ(sink.writes.size(), 8u);
    EXPECT_FALSE(text.write_out(1));
}

TEST(WriteBehind, TheEndWaitsForTheBlocksHandedOn) {
    RecordingSink sink(SIZE_MAX, std::chrono::microseconds(3000));
    {
        WriteBehind text(sink);
        for (int i = 0; i < 3; ++i) {
            put(text, 10, 'a');
            text.hand_on(10);
        }
        put(text, 10, 'a');  // not handed on: dropped
    }
    EXPECT_EQ(sink.writes.size(), 3u);
}

}  // namespace
