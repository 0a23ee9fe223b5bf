// How a run ends: each kind of outcome a main flow returns, with and
// without a file step that failed before it, as the exit status, the
// run-time error report on standard output and the lines on standard
// error, in order.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/program.hpp"

namespace {

using common::Failure;
using common::Outcome;

// A file step that failed while the run went on: writing the output.
common::PendingFailure write_failed() {
    // A name goes in with the failure because the error line needs both: this one becomes
    // "out.inc: disk write error" and gives status 101.
    common::PendingFailure pending;
    pending.record(Failure::disk_write_error, "out.inc");
    return pending;
}

// A failing write to standard output only.
common::PendingFailure console_failed() {
    common::PendingFailure pending;
    // Recorded apart from file failures, as it weighs less: the rows expect it to count only when
    // the help or version text was the purpose of the run, and to leave an ordinary run at 0.
    pending.record_console(Failure::disk_write_error);
    return pending;
}

common::Options help() {
    common::Options options;
    options.help = true;
    return options;
}

common::Options version() {
    common::Options options;
    options.version = true;
    return options;
}

common::Options unknown(std::string word) {
    common::Options options;
    // The word is kept as typed, since the error line quotes it.
    options.unknown = std::move(word);
    return options;
}

// The place is printed as four hexadecimal digits on each side of the colon, so {3, 0x10} reads
// 0003:0010. Of the outcomes here, this is the one that yields a run-time error report; its
// status, 100, comes from the failure.
Outcome stopped() { return Outcome::stopped({Failure::disk_read_error, {3, 0x10}, "in.s3m: the file ends too soon"}); }

// Ends with the failure's number, 2, as status but without a report, unlike a stopped run.
Outcome not_found() { return Outcome::failed(Failure::file_not_found, "logo.bin: file not found"); }

Outcome completed_with_warning() {
    Outcome outcome = Outcome::completed();
    // A told line reaches standard error without changing the status, which stays 0 for a
    // completed run.
    outcome.tell("out.inc: warning: values 0..300 written; a byte holds -128..255");
    return outcome;
}

TEST(RunEnd, EveryOutcomeWithAndWithoutAPendingFileFailure) {
    struct Row {
        const char* name;
        // A callable, so that the table can mix lambdas with the named functions above; the
        // outcome is made only when the loop reaches its row.
        std::function<Outcome()> outcome;
        common::PendingFailure pending;
        common::Options options;
        int status;
        // Empty when no run-time error report is due, which differs from an empty report text.
        std::optional<std::string> report;
        std::vector<std::string> error_lines;
    };
    // Wherever a file write failed earlier, this line comes first, ahead of the outcome's own,
    // because it happened first.
    const std::string write_error = "DATA2SRC: out.inc: disk write error";
    // The rows fix which status wins. A pending file failure turns 0, 1 or 2 into 101, but a
    // stopped run keeps its own 100 and only gains the extra line. Help turns the usage outcome's
    // 1 into 0 and drops its message; if the console failed, that becomes 101, unless the run
    // stopped, where 100 stands and the console is not mentioned. An unknown option keeps status
    // 1, but its line replaces the parameter count.
    const Row rows[] = {
        {"completed", [] { return Outcome::completed(); }, {}, {}, 0, std::nullopt, {}},
        {"completed, a write failed", [] { return Outcome::completed(); }, write_failed(), {}, 101, std::nullopt,
         {write_error}},
        {"completed with a warning", completed_with_warning, {}, {}, 0, std::nullopt,
         {"DATA2SRC: out.inc: warning: values 0..300 written; a byte holds -128..255"}},
        {"completed with a warning, a write failed", completed_with_warning, write_failed(), {}, 101, std::nullopt,
         {write_error, "DATA2SRC: out.inc: warning: values 0..300 written; a byte holds -128..255"}},
        {"usage", [] { return Outcome::usage("2 parameters given, 3 expected"); }, {}, {}, 1, std::nullopt,
         {"DATA2SRC: 2 parameters given, 3 expected"}},
        {"usage, a write failed", [] { return Outcome::usage("2 parameters given, 3 expected"); }, write_failed(), {},
         101, std::nullopt, {write_error, "DATA2SRC: 2 parameters given, 3 expected"}},
        {"refused", [] { return Outcome::refused("x.inc: not an include command"); }, {}, {}, 1, std::nullopt,
         {"DATA2SRC: x.inc: not an include command"}},
        {"refused, a write failed", [] { return Outcome::refused("out.inc: exists; left as it was"); }, write_failed(),
         {}, 101, std::nullopt, {write_error, "DATA2SRC: out.inc: exists; left as it was"}},
        {"failed", not_found, {}, {}, 2, std::nullopt, {"DATA2SRC: logo.bin: file not found"}},
        {"failed, a write failed before", not_found, write_failed(), {}, 101, std::nullopt,
         {write_error, "DATA2SRC: logo.bin: file not found"}},
        {"stopped", stopped, {}, {}, 100, "Runtime error 100 at 0003:0010.",
         {"DATA2SRC: in.s3m: the file ends too soon"}},
        {"stopped, a write failed before", stopped, write_failed(), {}, 100, "Runtime error 100 at 0003:0010.",
         {write_error, "DATA2SRC: in.s3m: the file ends too soon"}},
        // The options of a modern command line.
        {"--help", [] { return Outcome::usage("0 parameters given, 3 expected"); }, {}, help(), 0, std::nullopt, {}},
        {"--help, standard output failed", [] { return Outcome::usage("0 parameters given, 3 expected"); },
         console_failed(), help(), 101, std::nullopt,
         {"DATA2SRC: standard output: disk write error (writing the help text)"}},
        {"--help, writing the usage text stopped", stopped, console_failed(), help(), 100,
         "Runtime error 100 at 0003:0010.", {"DATA2SRC: in.s3m: the file ends too soon"}},
        {"--version", [] { return Outcome::completed(); }, {}, version(), 0, std::nullopt, {}},
        {"--version, standard output failed", [] { return Outcome::completed(); }, console_failed(), version(), 101,
         std::nullopt, {"DATA2SRC: standard output: disk write error (writing the version)"}},
        {"a failing console alone is no failure of a run", [] { return Outcome::completed(); }, console_failed(), {}, 0,
         std::nullopt, {}},
        {"an unknown option", [] { return Outcome::usage("0 parameters given, 3 expected"); }, {}, unknown("--yse"), 1,
         std::nullopt,
         {"DATA2SRC: --yse: unknown option; --yes, --help and --version are known (see data2src --help)"}},
    };
    for (const Row& row : rows) {
        // The ending comes back as a value, so status, report and lines can be compared without
        // starting a process or capturing output. The program name passed here is the prefix of
        // each error line, and appears in lower case in the hint "see data2src --help".
        const common::RunEnd end = common::end_of_run(row.outcome(), row.pending, row.options, "DATA2SRC");
        EXPECT_EQ(end.status, row.status) << row.name;
        EXPECT_EQ(end.report, row.report) << row.name;
        // Comparing whole vectors checks number and order too, so a missing, extra or swapped line
        // fails the row.
        EXPECT_EQ(end.error_lines, row.error_lines) << row.name;
    }
}

}  // namespace
