// The console and the overwrite confirmation over in-memory standard
// input and output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/dialogue.hpp"

namespace {

using common::Console;
using common::PendingFailure;
using common::Overwrite;

// Stands in for standard input and output: input is handed out line by line, output gathers in a
// string, and the device flag chooses between terminal and redirected behaviour in Console.
class MemoryDevice final : public common::ConsoleDevice {
public:
    explicit MemoryDevice(std::string input, bool device = false) : input_(std::move(input)), device_(device) {}

    bool is_device() const override { return device_; }
    dos::Failure write(std::string_view bytes) override {
        // Counted before the failure check, so a refused write shows in the count but adds nothing
        // to the output.
        ++writes;
        if (dos::failed(write_failure)) return write_failure;
        output.append(bytes);
        return dos::Failure::none;
    }
    std::optional<std::string> read_line() override {
        // Recorded before the end-of-input check, so a read that finds nothing leaves a snapshot
        // too. Later reads with no new output in between add none.
        if (read_at_ == 0 || shown_at_reads.empty() || shown_at_reads.back() != output) shown_at_reads.push_back(output);
        if (read_at_ == input_.size()) return std::nullopt;
        // Without a further LF, find gives npos and the minimum turns it into the end of the
        // input. Only the LF is dropped: "\r\n" yields a line holding the CR, which the
        // confirmation has to treat as no answer.
        std::size_t end = std::min(input_.find('\n', read_at_), input_.size());
        std::string line = input_.substr(read_at_, end - read_at_);
        // Steps over the LF but not past the end: for "y", end is 1 and the position stays 1
        // instead of 2, where the next substr would throw.
        read_at_ = std::min(end + 1, input_.size());
        return line;
    }
    std::string unread() const { return input_.substr(read_at_); }

    std::string output;
    std::vector<std::string> shown_at_reads;  // what had reached the device when input was read
    int writes = 0;
    dos::Failure write_failure = dos::Failure::none;

private:
    std::string input_;
    std::size_t read_at_ = 0;
    bool device_;
};

const std::string warning = "WARNING: Output file already exists. ";
const std::string question = "Overwrite? [Y]es, [N]o: ";

TEST(OverwriteConfirmation, Answers) {
    struct Row {
        const char* name;
        std::string input;
        Overwrite result;
        int questions;
        std::string left_unread;
    };
    // Only the first character of a line decides, and the rest of that line is used up with it:
    // "xY" asks again, then "n" declines. Lines after the deciding one stay unread.
    const Row rows[] = {
        {"y proceeds", "y\n", Overwrite::proceed, 1, ""},
        {"N refuses", "N\n", Overwrite::declined, 1, ""},
        {"a line that begins with Y proceeds", "Yes please\nnext\n", Overwrite::proceed, 1, "next\n"},
        {"empty line, then Y", "\nY\n", Overwrite::proceed, 2, ""},
        {"CR LF line ends", "\r\ny\r\n", Overwrite::proceed, 2, ""},
        {"blank then y asks again", " y\ny\n", Overwrite::proceed, 2, ""},
        {"x then Y: the Y on that line is discarded", "xY\nn\n", Overwrite::declined, 2, ""},
        {"end of input is a refusal", "", Overwrite::no_answer, 1, ""},
        {"end of input after a wrong answer", "x\n", Overwrite::no_answer, 2, ""},
        {"a last line without LF still counts", "y", Overwrite::proceed, 1, ""},
    };
    for (const Row& row : rows) {
        MemoryDevice device(row.input);
        PendingFailure io;
        Overwrite result;
        {
            // The console must be destroyed before the output is checked, because this device is
            // not a terminal and the last gathered text reaches it only then.
            Console console(device, io);
            result = common::confirm_overwrite(console);
        }
        std::string expected = warning;
        // The warning appears once, the question once for every attempt to read an answer.
        for (int i = 0; i < row.questions; ++i) expected += question;
        EXPECT_EQ(result, row.result) << row.name;
        EXPECT_EQ(device.output, expected) << row.name;
        EXPECT_EQ(device.unread(), row.left_unread) << row.name;
    }
}

TEST(OverwriteConfirmation, TheQuestionShowsBeforeTheAnswerIsRead) {
    MemoryDevice device("\ny\n");  // redirected output: gathered until a read
    PendingFailure io;
    Console console(device, io);
    EXPECT_EQ(common::confirm_overwrite(console), Overwrite::proceed);
    // The empty first line forces a second read, so there are two snapshots; the check stops the
    // test before they are indexed.
    ASSERT_EQ(device.shown_at_reads.size(), 2u);
    EXPECT_EQ(device.shown_at_reads[0], warning + question);
    EXPECT_EQ(device.shown_at_reads[1], warning + question + question);
}

TEST(Console, ATerminalGetsEveryWriteAtOnceRedirectedOutputAtTheEnd) {
    MemoryDevice terminal("", true);
    MemoryDevice file("", false);
    PendingFailure io;
    {
        Console to_terminal(terminal, io);
        Console to_file(file, io);
        for (Console* console : {&to_terminal, &to_file}) {
            console->write_line("one");
            console->write_text("two");
        }
        // Checked while both consoles still exist: the terminal already has everything, the file
        // nothing. write_line adds CR LF, write_text adds nothing.
        EXPECT_EQ(terminal.output, "one\r\ntwo");
        EXPECT_EQ(file.output, "");
    }
    EXPECT_EQ(file.output, "one\r\ntwo");
    // Both texts arrive in a single write.
    EXPECT_EQ(file.writes, 1);
}

TEST(Console, APendingFileFailureSkipsMessages) {
    MemoryDevice device("");
    PendingFailure io;
    Console console(device, io);
    console.write_line("shown");
    io.record(dos::Failure::access_denied, "out.inc");
    console.write_line("skipped");
    // The pending failure stops new messages only: "shown" was gathered before the failure was
    // recorded, and the flush still delivers it.
    console.flush();
    EXPECT_EQ(device.output, "shown\r\n");
    ASSERT_TRUE(io.file_failure());
    EXPECT_EQ(io.file_failure()->failure, dos::Failure::access_denied);
    EXPECT_EQ(io.file_failure()->file, "out.inc");
}

TEST(Console, AFailingWriteSilencesTheConsoleButNotTheFiles) {
    // A terminal passes each write on at once, so the failure strikes in the first write_line and
    // not at the end.
    MemoryDevice device("y\n", true);
    device.write_failure = dos::Failure::disk_write_error;
    PendingFailure io;
    Console console(device, io);
    console.write_line("lost");
    // A console failure is kept apart from file failures, so file work may go on.
    EXPECT_FALSE(io.blocks_files());
    EXPECT_FALSE(io.file_failure());
    console.write_line("also skipped");
    // The second message never reached the device, or the count would be 2.
    EXPECT_EQ(device.writes, 1);
    // The answer is still read, so the user's Y still counts.
    EXPECT_EQ(common::confirm_overwrite(console), Overwrite::proceed);
}

}  // namespace
