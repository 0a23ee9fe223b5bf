// Every program that writes a file, run the way builds run it: many runs
// at once into one file (the file is one run's whole text, and every run
// ends as it would alone), a run that waits for the file another holds,
// memory that cannot be had (the run-time error report 203 and its line,
// never a signal), and a working directory deeper than the host's limit
// on a whole path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/consumers.hpp"
#include "tests/support/tool_test.hpp"
#include "tests/tune/s3m_builder.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::ScratchDir;
using tool_test::ToolCase;
using tool_test::ToolResult;

constexpr int runs_at_once = 16;

std::string numbered(const std::string& stem, int run, const std::string& extension) {
    return stem + std::to_string(run) + extension;
}

// A source of its own for each run: random bytes, fewer the later the
// run, so that a text cut short by a later run would still show the end
// of an earlier one.
void data_sources(const fs::path& dir, std::size_t size) {
    for (int run = 0; run < runs_at_once; ++run) {
        const std::size_t own_size = size - static_cast<std::size_t>(run) * (size / 32);
        tool_test::write_file(dir / numbered("s", run, ".bin"), tool_test::random_bytes(own_size, 100 + run));
    }
}

// A song of its own for each run: more patterns the later the run, so
// that each tune file differs from the others in its size too.
void songs(const fs::path& dir) {
    for (int run = 0; run < runs_at_once; ++run) {
        tune_test::Song song;
        song.name = "song " + std::to_string(run);
        song.orders = {static_cast<std::uint8_t>(20 + run), 255};
        song.patterns.resize(static_cast<std::size_t>(21 + run));
        song.patterns[0].rows = {{0, {{8, tune_test::NoteField{0x40, 1}, std::nullopt, std::nullopt}}}};
        tool_test::write_file(dir / numbered("song", run, ".s3m"), tune_test::build_s3m(song).bytes);
    }
}

// A picture of 256 colours by a real ILBM writer: each run copies a
// range of another length, one palette line (and one write) a colour.
void picture(const fs::path& dir) {
    std::string ppm = "P6\n256 1\n255\n";
    for (int k = 0; k < 256; ++k) {
        ppm += static_cast<char>(255 - k);
        ppm += static_cast<char>((k * 37) & 0xFF);
        ppm += static_cast<char>(k);
    }
    tool_test::write_file(dir / "art.lbm", tool_test::ilbm_by_writer(dir, ppm, 8));
}

std::vector<std::string> sine_args(int run) {
    return {"--yes", "-ab", "same.inc", std::to_string(100000 + 1000 * run), "0", "255", "1", "0", "360"};
}

// A program that writes a file, and the runs of it that each write that
// one file from an input of their own.
struct Writer {
    std::string label;
    std::string path;
    std::string output;                              // the file every run writes
    std::function<void(const fs::path&)> prepare;    // the inputs of every run
    std::function<std::vector<std::string>(int)> run;  // the arguments of run k
    friend std::ostream& operator<<(std::ostream& out, const Writer& w) { return out << w.label; }
};

const Writer writers[] = {
    {"DATA2SRC", DATA2SRC, "same.inc", [](const fs::path& dir) { data_sources(dir, 4000000); },
     [](int run) { return std::vector<std::string>{"--yes", "-ab", numbered("s", run, ".bin"), "same.inc"}; }},
    {"WAVETAB", WAVETAB, "same.inc", [](const fs::path&) {}, sine_args},
    {"WAVESTEP", WAVESTEP, "same.inc", [](const fs::path&) {}, sine_args},
    {"TUNECONV", TUNECONV, "same.xat", songs,
     [](int run) { return std::vector<std::string>{"--yes", numbered("song", run, ".s3m"), "same.xat"}; }},
    {"HUEDUMP", HUEDUMP, "art.pal", picture,
     [](int run) { return std::vector<std::string>{"art.lbm", "0", std::to_string(256 - run)}; }},
};

ToolCase row_of(const Writer& writer, int run) { return {writer.label + " run " + std::to_string(run), writer.run(run), "", ""}; }

// A file's text by its size and hash: the test keeps sixteen of them, and
// a test process that held the texts themselves would be slow to fork,
// so that its runs would hardly meet.
struct TextMark {
    std::size_t size = 0;
    std::size_t hash = 0;
    auto operator<=>(const TextMark&) const = default;
};

TextMark mark_of(const std::string& text) { return {text.size(), std::hash<std::string>{}(text)}; }

// What run k does alone: what it prints and the file it leaves. The runs
// at once are held against these; what the texts hold is checked against
// independent expectations by each program's own tests.
struct Alone {
    ToolResult result;
    TextMark file;
};

std::vector<Alone> each_alone(const Writer& writer, const fs::path& dir) {
    std::vector<Alone> alone;
    for (int run = 0; run < runs_at_once; ++run) {
        ToolResult result = tool_test::run_tool(writer.path, row_of(writer, run), dir);
        EXPECT_EQ(result.status, 0) << writer.label << " run " << run << " alone: " << result.errors;
        alone.push_back({result, mark_of(tool_test::read_file(dir / writer.output))});
    }
    return alone;
}

class RunsAtOnce : public ::testing::TestWithParam<Writer> {};

// The file is exactly one run's text, never a mix, and every run prints
// and ends as it does alone, whichever of them wrote last.
TEST_P(RunsAtOnce, SixteenRunsIntoOneFileLeaveOneRunsWholeTextAndAllEndWithZero) {
    const Writer& writer = GetParam();
    ScratchDir dir;
    writer.prepare(dir.path());
    const std::vector<Alone> alone = each_alone(writer, dir.path());
    std::set<TextMark> texts;
    for (const Alone& run : alone) texts.insert(run.file);
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(runs_at_once)) << "each run must write a text of its own";

    const int rounds = tool_test::host_under_test == tool_test::Host::windows ? 1 : 5;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(dir / writer.output);
        std::vector<std::unique_ptr<tool_test::RunningTool>> running;
        for (int run = 0; run < runs_at_once; ++run)
            running.push_back(std::make_unique<tool_test::RunningTool>(writer.path, writer.run(run), dir.path()));
        for (int run = 0; run < runs_at_once; ++run) {
            ToolResult result = running[static_cast<std::size_t>(run)]->wait();
            const ToolResult& expected = alone[static_cast<std::size_t>(run)].result;
            EXPECT_EQ(result.status, 0) << "round " << round << ", run " << run << ": " << result.errors;
            EXPECT_EQ(tool_test::escaped(result.output), tool_test::escaped(expected.output)) << "run " << run;
            EXPECT_EQ(result.errors, "") << "run " << run;
        }
        const TextMark file = mark_of(tool_test::read_file(dir / writer.output));
        EXPECT_EQ(texts.count(file), 1u) << "round " << round << ": the file (" << file.size
                                         << " bytes) is no run's whole text";
    }
}

INSTANTIATE_TEST_SUITE_P(EachWriter, RunsAtOnce, ::testing::ValuesIn(writers),
                         [](const ::testing::TestParamInfo<Writer>& info) { return info.param.label; });

// The output file taken for writing the way a run of the programs takes
// it, by the test itself: a run that wants it must wait.
class HeldFile {
public:
    explicit HeldFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0) << path;
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

constexpr auto a_while = std::chrono::milliseconds(400);
const std::string old_text = "old contents\r\n";

class Waiting : public ::testing::TestWithParam<Writer> {};

// The run waits before the old text goes, says nothing meanwhile, and
// writes its whole text once the file is let go; Ctrl-C ends a waiting
// run at once and leaves the file as it was.
TEST_P(Waiting, ARunWaitsForTheFileAnotherHoldsThenWritesItsWholeTextAndCtrlCEndsTheWait) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;  // the lock is taken here as on Linux
    const Writer& writer = GetParam();
    ScratchDir dir;
    writer.prepare(dir.path());
    const ToolResult alone = tool_test::run_tool(writer.path, row_of(writer, 0), dir.path());
    ASSERT_EQ(alone.status, 0) << alone.errors;
    const std::string whole = tool_test::read_file(dir / writer.output);
    tool_test::write_file(dir / writer.output, old_text);
    {
        HeldFile held(dir / writer.output);
        tool_test::RunningTool run(writer.path, writer.run(0), dir.path());
        std::this_thread::sleep_for(a_while);
        EXPECT_EQ(tool_test::read_file(dir / writer.output), old_text) << "the old text went before the file was had";
        held.release();
        ToolResult result = run.wait();
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(tool_test::escaped(result.output), tool_test::escaped(alone.output));
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(tool_test::read_file(dir / writer.output), whole);
    }
    tool_test::write_file(dir / writer.output, old_text);
    HeldFile held(dir / writer.output);
    tool_test::RunningTool run(writer.path, writer.run(0), dir.path());
    std::this_thread::sleep_for(a_while);
    run.send_signal(SIGINT);
    ToolResult result = run.wait();
    EXPECT_EQ(result.signal, SIGINT) << "status " << result.status;
    EXPECT_EQ(alone.output.compare(0, result.output.size(), result.output), 0) << tool_test::escaped(result.output);
    EXPECT_EQ(tool_test::read_file(dir / writer.output), old_text);
}

INSTANTIATE_TEST_SUITE_P(EachWriter, Waiting, ::testing::ValuesIn(writers),
                         [](const ::testing::TestParamInfo<Writer>& info) { return info.param.label; });

// A run that holds the file (it waits for its source, a FIFO without a
// writer) and is ended by Ctrl-C lets it go: the run waiting for it then
// writes its own whole text.
TEST(Waiting, TheFileIsLetGoWhenTheRunHoldingItEndsByCtrlC) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;  // FIFOs and SIGINT
    ScratchDir dir;
    data_sources(dir.path(), 100000);
    ToolCase second{"the second run", {"--yes", "-ab", "s1.bin", "same.inc"}, "", ""};
    ASSERT_EQ(tool_test::run_tool(DATA2SRC, second, dir.path()).status, 0);
    const std::string whole = tool_test::read_file(dir / "same.inc");
    ASSERT_EQ(::mkfifo((dir / "feed.fifo").c_str(), 0600), 0);

    tool_test::RunningTool holding(DATA2SRC, {"--yes", "-ab", "feed.fifo", "same.inc"}, dir.path());
    std::this_thread::sleep_for(a_while);
    ASSERT_EQ(tool_test::read_file(dir / "same.inc"), "") << "the first run has not taken the file";
    tool_test::RunningTool waiting(DATA2SRC, second.args, dir.path());
    std::this_thread::sleep_for(a_while);
    EXPECT_EQ(tool_test::read_file(dir / "same.inc"), "") << "the second run did not wait";
    holding.send_signal(SIGINT);
    EXPECT_EQ(holding.wait().signal, SIGINT);
    ToolResult result = waiting.wait();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(tool_test::read_file(dir / "same.inc"), whole);
}

// A program under an address-space limit, and its run that needs memory
// at its start and then block after block.
struct Hungry {
    std::string label;
    std::string path;
    std::vector<std::string> args;
    std::string output;
    std::function<void(const fs::path&)> prepare;
    std::vector<std::string> reports;  // the run-time error reports it may end with
    friend std::ostream& operator<<(std::ostream& out, const Hungry& h) { return out << h.label; }
};

const std::string run_memory_report = "Runtime error 203 at 0001:0001.\r\n";

const Hungry hungry[] = {
    {"DATA2SRC", DATA2SRC, {"--yes", "-ab", "s0.bin", "out.inc"}, "out.inc",
     [](const fs::path& dir) {
         tool_test::write_file(dir / "s0.bin", tool_test::random_bytes(2500000, 7));
     },
     {run_memory_report}},
    {"WAVETAB", WAVETAB, {"--yes", "-ad", "out.inc", "400000", "0", "255", "1", "0", "360"}, "out.inc",
     [](const fs::path&) {}, {run_memory_report}},
    {"WAVESTEP", WAVESTEP, {"--yes", "-ad", "out.inc", "400000", "0", "255", "1", "0", "360"}, "out.inc",
     [](const fs::path&) {}, {run_memory_report}},
    {"TUNECONV", TUNECONV, {"--yes", "song15.s3m", "out.xat"}, "out.xat", songs,
     {run_memory_report, "Runtime error 203 at 0004:0001.\r\n", "Runtime error 203 at 0004:0004.\r\n"}},
    {"HUEDUMP", HUEDUMP, {"art.lbm", "0", "256"}, "art.pal", picture, {run_memory_report}},
};

bool starts_with(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class Memory : public ::testing::TestWithParam<Hungry> {};

// From a limit the program cannot even be loaded under (the loader's own
// status 127) up to one it needs no more than, in steps smaller than what
// it allocates at its start and its blocks: every run ends with a status,
// never a signal: the whole file and 0, or the report 203 and the line
// that says so, with the file written as far as it got.
TEST_P(Memory, EveryLimitGivesTheWholeFileOrTheReport203AndItsLineNeverASignal) {
#ifdef DOS_TOOLS_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit tried here";
#endif
    if (!tool_test::require_host(tool_test::Host::posix)) return;  // the limit is a POSIX host's
    const Hungry& program = GetParam();
    ScratchDir dir;
    program.prepare(dir.path());
    ToolCase row{program.label + " without a limit", program.args, "", ""};
    const ToolResult alone = tool_test::run_tool(program.path, row, dir.path());
    ASSERT_EQ(alone.status, 0) << alone.errors;
    const std::string whole = tool_test::read_file(dir / program.output);
    const std::string memory_line = program.label + ": not enough memory: ";

    int not_loaded = 0, stopped = 0, completed = 0;
    constexpr std::uint64_t kib = 1024;
    // Finely across the start (the loader, the C++ library, the first
    // allocations), then in steps well below a block of text (1 MiB).
    for (std::uint64_t limit = 4096 * kib; limit <= 40960 * kib; limit += limit < 12288 * kib ? 32 * kib : 256 * kib) {
        fs::remove(dir / program.output);
        row.name = program.label + " under a limit of " + std::to_string(limit / kib) + " KiB";
        row.address_space_limit = limit;
        const ToolResult result = tool_test::run_tool(program.path, row, dir.path());
        ASSERT_EQ(result.signal, 0) << row.name << ": ended by a signal\n" << result.errors;
        ASSERT_FALSE(result.timed_out) << row.name;
        const std::string file = fs::exists(dir / program.output) ? tool_test::read_file(dir / program.output) : "";
        if (result.status == 127 && result.output.empty() && !starts_with(result.errors, program.label)) {
            ++not_loaded;  // the loader's own: the program never started
            continue;
        }
        if (result.status == 0) {
            ++completed;
            EXPECT_EQ(result.output, alone.output) << row.name;
            EXPECT_EQ(result.errors, "") << row.name;
            EXPECT_TRUE(file == whole) << row.name << ": " << file.size() << " bytes of " << whole.size();
            continue;
        }
        ++stopped;
        ASSERT_EQ(result.status, 203) << row.name << "\n" << result.errors;
        bool reported = false;
        for (const std::string& report : program.reports) {
            if (!ends_with(result.output, report)) continue;
            reported = true;
            const std::string before = result.output.substr(0, result.output.size() - report.size());
            EXPECT_TRUE(starts_with(alone.output, before)) << row.name << ": " << tool_test::escaped(before);
        }
        EXPECT_TRUE(reported) << row.name << ": " << tool_test::escaped(result.output);
        EXPECT_TRUE(starts_with(result.errors, memory_line) && ends_with(result.errors, "\n") &&
                    result.errors.find('\n') == result.errors.size() - 1)
            << row.name << ": " << result.errors;
        EXPECT_TRUE(starts_with(whole, file)) << row.name << ": the file is not the beginning of the whole one";
    }
    EXPECT_GT(not_loaded, 0) << "the limits must start below what the program needs to be loaded";
    EXPECT_GT(stopped, 0) << "no limit let the program start and then ran it out of memory";
    EXPECT_GT(completed, 0) << "no limit was enough for the whole run";
}

INSTANTIATE_TEST_SUITE_P(EachProgram, Memory, ::testing::ValuesIn(hungry),
                         [](const ::testing::TestParamInfo<Hungry>& info) { return info.param.label; });

// A working directory deeper than the host takes a whole path: made,
// entered and removed one level at a time, each level a name of 200
// characters.
class DeepDirectory {
public:
    static constexpr int levels = 22;  // past 4096 bytes, Linux's PATH_MAX

    explicit DeepDirectory(const fs::path& top) : top_(top), back_(::open(".", O_RDONLY | O_DIRECTORY)) {
        EXPECT_EQ(::chdir(top.c_str()), 0);
        for (int level = 0; level < levels; ++level)
            EXPECT_TRUE(::mkdir(name.c_str(), 0755) == 0 && ::chdir(name.c_str()) == 0) << "level " << level;
    }
    ~DeepDirectory() {
        for (int level = levels; level > 0; --level) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path(), ignored);
            if (::chdir("..") != 0) break;
            ::rmdir(name.c_str());
        }
        if (back_ >= 0 && ::fchdir(back_) == 0) ::close(back_);
    }
    DeepDirectory(const DeepDirectory&) = delete;
    DeepDirectory& operator=(const DeepDirectory&) = delete;

    const std::string name = std::string(200, 'd');

private:
    fs::path top_;
    int back_;
};

struct DeepRow {
    std::string program;
    ToolCase run;
    std::string output;  // the file it writes; empty: none
};

// The same runs in a shallow directory and in the deep one: the same
// messages, status and file. A name above the working directory there
// has a whole path longer than the host takes: DOS error 3.
TEST(DeepWorkingDirectory, NamesAtAndBelowItOpenHoweverDeepItIs) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;  // Windows keeps no working directory this deep
    const std::vector<DeepRow> rows = {
        {DATA2SRC, {"DATA2SRC", {"-ab", "logo.bin", "logo.inc"}, "", ""}, "logo.inc"},
        {DATA2SRC, {"DATA2SRC through sub\\..", {"-ab", "./sub/../LOGO.BIN", "sub/logo.inc"}, "", ""}, "sub/logo.inc"},
        {WAVETAB, {"WAVETAB", {"-ab", "wave.inc", "16", "0", "255", "1", "0", "360"}, "", ""}, "wave.inc"},
        {WAVESTEP, {"WAVESTEP", {"-ab", "step.inc", "16", "0", "255", "1", "0", "360"}, "", ""}, "step.inc"},
        {TUNECONV, {"TUNECONV", {"song0.s3m", "song.xat"}, "", ""}, "song.xat"},
        {HUEDUMP, {"HUEDUMP", {"art.lbm", "0", "16"}, "", ""}, "art.pal"},
    };
    ScratchDir shallow;
    tool_test::write_file(shallow / "logo.bin", tool_test::random_bytes(36, 3));
    songs(shallow.path());
    picture(shallow.path());
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(shallow.path())) inputs.push_back(entry.path());
    fs::create_directory(shallow / "sub");
    std::vector<ToolResult> expected;
    std::vector<std::string> files;
    for (const DeepRow& row : rows) {
        expected.push_back(tool_test::run_tool(row.program, row.run, shallow.path()));
        ASSERT_EQ(expected.back().status, 0) << row.run.name << ": " << expected.back().errors;
        files.push_back(tool_test::read_file(shallow / row.output));
    }

    ScratchDir top;
    DeepDirectory deep(top.path());
    for (const fs::path& input : inputs) fs::copy_file(input, input.filename());
    fs::create_directory("sub");
    ASSERT_GT(fs::current_path().string().size(), 4096u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        ToolCase row = rows[k].run;
        row.output = expected[k].output;
        row.errors = "";
        EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(rows[k].program, row, ".")));
        EXPECT_EQ(tool_test::read_file(rows[k].output), files[k]) << row.name;
    }
    fs::copy_file("logo.bin", "../logo.bin");
    ToolCase above{"a name above it", {"-ab", "..\\logo.bin", "above.inc"}, "", "ERROR: File not found.\r\n", 3,
                   "DATA2SRC: ..\\logo.bin: path not found\n"};
    EXPECT_TRUE(tool_test::matches(above, tool_test::run_tool(DATA2SRC, above, ".")));
    EXPECT_FALSE(fs::exists("above.inc"));
}

}  // namespace
