// A run whose memory cannot be had: run_program ends it with the
// run-time error report 203 on standard output and one line on standard
// error, and gives the status 203, whatever the flow was doing; no
// exception leaves it.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "common/program.hpp"

namespace {

common::Outcome says_something_then_runs_out(common::Session& session) {
    session.console.write_line("a message before");
    throw std::bad_alloc();
}

// Text as the capture gives it back: on Windows it reads its file in text
// mode, which takes the CR of each CR LF away (the programs' own CR LF on
// standard output, the host's line end on standard error).
std::string as_captured(std::string text) {
#ifdef _WIN32
    std::erase(text, '\r');
#endif
    return text;
}

TEST(MemoryStop, TheReport203AndItsLineAfterWhatWasWrittenBefore) {
    char name[] = "TEST";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = common::run_program(1, argv, "TESTPROG", says_something_then_runs_out);
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 203);
    EXPECT_EQ(output, as_captured("a message before\r\nRuntime error 203 at 0001:0001.\r\n"));
    EXPECT_EQ(errors, as_captured("TESTPROG: not enough memory: the run could not get the memory it needs\n"));
}

TEST(MemoryStop, TheFixedReportIsTheReportOfItsFailureAndPlace) {
    const auto text = common::runtime_error_text(dos::Failure::out_of_memory, common::run_memory_place);
    EXPECT_EQ(text.with_line_end(), common::runtime_error_line(dos::Failure::out_of_memory, common::run_memory_place) + "\r\n");
    EXPECT_EQ(text.line(), "Runtime error 203 at 0001:0001.");
}

}  // namespace
