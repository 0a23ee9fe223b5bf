// The example of examples/ as a user builds it on a fresh checkout: with
// make and the programs on PATH, and with CMake (Ninja and Unix Makefiles)
// and the programs' CMake package, from this build tree or from an
// install. The first build, then a rebuild after the logo, the tables'
// numbers or the picture change, with standard input from /dev/null and
// on a terminal: DEMO.COM must hold the data worked out apart from the
// programs each time, and only what depends on the change is made again.
// And the builds that must fail: a table the program refuses, an input
// that is missing. Last, DEMO.COM of each build run in DOSBox: what it
// writes must be what the samples and the formulas give.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/install/example_build.hpp"
#include "tests/install/installed_suite.hpp"
#include "tests/support/terminal.hpp"
#include "tests/support/tool_test.hpp"
#include "tests/tune/s3m_builder.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::escaped;
using tool_test::read_file;
using tool_test::write_file;

// What runs the build's commands: make deletes the target of a command
// that failed and says its exit status ("Error 200"); Ninja leaves the
// file but never takes it as done, so the next build runs the command
// again.
enum class Runner { make, ninja };

// Where the build finds the programs.
enum class Tools {
    on_path,     // their lower-case names on PATH, as installed
    build_tree,  // the CMake package of this build tree ({build})
    installed,   // the CMake package of an install into {prefix}
};

// One way of building the example, run at the top of the checkout.
struct ExampleBuild {
    std::string name;
    std::string command;      // "{build}" and "{prefix}" stand for this build tree and the install
    Tools tools;
    std::string output_dir;   // where the generated files and DEMO.COM appear
    std::string build_file;   // the file that holds the tables' numbers
    Runner runner;
};

void PrintTo(const ExampleBuild& row, std::ostream* out) { *out << row.name; }

const std::vector<ExampleBuild> builds = {
    {"make_on_path", "make -C examples", Tools::on_path, "examples", "examples/Makefile", Runner::make},
    {"cmake_ninja_build_tree",
     "cmake -S examples -B build-examples -G Ninja -DDosDataTools_DIR={build} && cmake --build build-examples",
     Tools::build_tree, "build-examples", "examples/CMakeLists.txt", Runner::ninja},
    {"cmake_makefiles_installed",
     "cmake -S examples -B build-examples -G 'Unix Makefiles' -DCMAKE_PREFIX_PATH={prefix} && cmake --build build-examples",
     Tools::installed, "build-examples", "examples/CMakeLists.txt", Runner::make},
};

enum class Input { dev_null, terminal };

void PrintTo(Input input, std::ostream* out) { *out << (input == Input::terminal ? "on a terminal" : "no input"); }

// A copy of the example below a scratch directory; a directory for PATH
// that holds the programs under their lower-case names when the build
// finds them there; an install of this build when the build uses one.
struct Checkout {
    tool_test::ScratchDir top;
    tool_test::ScratchDir bin;
    tool_test::ScratchDir prefix;
    explicit Checkout(const ExampleBuild& row) {
        example_build::copy_example(top.path());
        if (row.tools == Tools::installed) installed_suite::install_into(prefix.path());
        if (row.tools != Tools::on_path) return;
        for (const auto& program : installed_suite::built_programs())
            fs::create_symlink(program.path, bin / installed_suite::lower_case(program.name));
    }
    fs::path operator/(const std::string& name) const { return top / name; }
};

struct BuildRun {
    std::string output;  // standard output and standard error
    int status = -1;
};

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The row's command through bash with a clean environment, its standard
// input /dev/null or a pseudo-terminal.
BuildRun run_build(const ExampleBuild& row, const Checkout& checkout, Input input) {
    std::string command = row.command;
    replace_all(command, "{build}", BUILD_DIR);
    replace_all(command, "{prefix}", checkout.prefix.path().string());
    std::vector<std::string> args = {"-i", "PATH=" + checkout.bin.path().string() + ":/usr/bin:/bin", "LC_ALL=C",
                                     BASH_EXECUTABLE, "-c"};
    if (input == Input::dev_null) {
        args.push_back("exec 2>&1 </dev/null; " + command);
        tool_test::ToolCase run{row.name, args, "", ""};
        run.limit = std::chrono::minutes(5);
        tool_test::ToolResult result = tool_test::run_tool(ENV_EXECUTABLE, run, checkout.top.path());
        return {result.output, result.status};
    }
    args.push_back(command);
    tool_test::TerminalRun result = tool_test::run_on_terminal(ENV_EXECUTABLE, args, checkout.top.path(), {});
    return {result.output, result.status};
}

// Every `text` in the file replaced by `by`.
void replace_in_file(const fs::path& path, const std::string& text, const std::string& by) {
    std::string content = read_file(path);
    ASSERT_NE(content.find(text), std::string::npos) << path << " no longer holds " << text;
    replace_all(content, text, by);
    write_file(path, content);
}

// The tables' numbers as both build files give them.
const std::string sixteen_steps = " 16 0 255 1 0 360";

const char* const generated[] = {"logo.inc", "sine.inc", "step.inc", "title.lbm", "title.pal", "tune.xat", "demo.com"};

std::map<std::string, fs::file_time_type> times_of(const fs::path& dir) {
    std::map<std::string, fs::file_time_type> times;
    for (const char* name : generated) times[name] = fs::last_write_time(dir / name);
    return times;
}

// The generated files whose time changed since `before`.
std::set<std::string> made_again(const std::map<std::string, fs::file_time_type>& before, const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& [name, time] : times_of(dir))
        if (time != before.at(name)) names.insert(name);
    return names;
}

// DEMO.COM holds the logo, the two tables and the palette one after the
// other, as the build's inputs give them.
::testing::AssertionResult holds_data(const fs::path& dir, const std::string& logo, int entries, const std::string& ppm) {
    std::string program = read_file(dir / "demo.com");
    std::string data = example_build::built_in_data(logo, entries, ppm);
    if (program.find(data) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "demo.com (" << escaped(program) << ") does not hold " << escaped(data);
}

// A binary PPM of 16 colours in one row, other than those of the sample.
std::string other_picture() {
    std::string ppm = "P6\n16 1\n255\n";
    for (int k = 0; k < 16; ++k) ppm += std::string{static_cast<char>(16 * k), static_cast<char>(255 - 8 * k), static_cast<char>(7 * k)};
    return ppm;
}

class ExampleBuilds : public ::testing::TestWithParam<std::tuple<ExampleBuild, Input>> {};

TEST_P(ExampleBuilds, RebuildWhatAnInputChanged) {
    const auto& [row, input] = GetParam();
    ASSERT_TRUE(installed_suite::tool_present(NASM_EXECUTABLE, "nasm"));
    ASSERT_TRUE(installed_suite::tool_present(PPMTOILBM_EXECUTABLE, "netpbm"));
    ASSERT_TRUE(installed_suite::tool_present(MAKE_EXECUTABLE, "make"));
    ASSERT_TRUE(installed_suite::tool_present(NINJA_EXECUTABLE, "ninja-build"));
    Checkout checkout(row);
    const fs::path out = checkout / row.output_dir;
    const std::string logo = read_file(checkout / "samples/logo.bin");
    const std::string picture = read_file(checkout / "samples/title.ppm");

    BuildRun first = run_build(row, checkout, input);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(holds_data(out, logo, 16, picture)) << first.output;
    // The tune file whole: 2944 bytes, "XAT", 10h and the song's name.
    const std::string tune = read_file(out / "tune.xat");
    EXPECT_EQ(tune.size(), 2944u);
    EXPECT_EQ(escaped(tune.substr(0, 22)), escaped("XAT\x10" "Floppy Drive Blues"));

    // A new logo: logo.inc and demo.com are made again, and nothing else.
    auto times = times_of(out);
    const std::string new_logo = tool_test::random_bytes(40, 7);
    write_file(checkout / "samples/logo.bin", new_logo);
    BuildRun after_logo = run_build(row, checkout, input);
    ASSERT_EQ(after_logo.status, 0) << after_logo.output;
    EXPECT_TRUE(holds_data(out, new_logo, 16, picture));
    EXPECT_EQ(made_again(times, out), (std::set<std::string>{"demo.com", "logo.inc"})) << after_logo.output;

    // Other numbers for the tables: sine.inc, step.inc and demo.com.
    times = times_of(out);
    replace_in_file(checkout / row.build_file, sixteen_steps, " 8 0 255 1 0 360");
    BuildRun after_table = run_build(row, checkout, input);
    ASSERT_EQ(after_table.status, 0) << after_table.output;
    EXPECT_TRUE(holds_data(out, new_logo, 8, picture));
    EXPECT_EQ(made_again(times, out), (std::set<std::string>{"demo.com", "sine.inc", "step.inc"})) << after_table.output;

    // Another picture: the picture, its palette file and demo.com.
    times = times_of(out);
    write_file(checkout / "samples/title.ppm", other_picture());
    BuildRun after_picture = run_build(row, checkout, input);
    ASSERT_EQ(after_picture.status, 0) << after_picture.output;
    EXPECT_TRUE(holds_data(out, new_logo, 8, other_picture()));
    EXPECT_EQ(made_again(times, out), (std::set<std::string>{"demo.com", "title.lbm", "title.pal"})) << after_picture.output;

    // Nothing changed: nothing is made again.
    times = times_of(out);
    BuildRun again = run_build(row, checkout, input);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(made_again(times, out), std::set<std::string>{}) << again.output;
}

std::string build_name(const ::testing::TestParamInfo<std::tuple<ExampleBuild, Input>>& info) {
    return std::get<0>(info.param).name + (std::get<1>(info.param) == Input::terminal ? "_on_a_terminal" : "_no_input");
}

INSTANTIATE_TEST_SUITE_P(EachBuild, ExampleBuilds,
                         ::testing::Combine(::testing::ValuesIn(builds),
                                            ::testing::Values(Input::dev_null, Input::terminal)),
                         build_name);

// A change to a fresh checkout that makes its first build fail.
struct BrokenInput {
    std::string name;
    std::function<void(const Checkout& checkout, const ExampleBuild& row)> change;
    std::string target;            // the include file that cannot be made
    bool program_runs;             // else the build tool stops before the program
    std::vector<std::string> said;  // each must stand in the build's output
};

void PrintTo(const BrokenInput& row, std::ostream* out) { *out << row.name; }

const std::vector<BrokenInput> broken_inputs = {
    // An entry count of 0: WAVETAB ends with run-time error 200 after it
    // created its (empty) file (make stops there, before WAVESTEP).
    {"table_of_no_entries",
     [](const Checkout& checkout, const ExampleBuild& row) {
         replace_in_file(checkout / row.build_file, sixteen_steps, " 0 0 255 1 0 360");
     },
     "sine.inc", true, {"Runtime error 200 at 0003:0004."}},
    {"logo_missing",
     [](const Checkout& checkout, const ExampleBuild&) { fs::remove(checkout / "samples/logo.bin"); },
     "logo.inc", false, {"logo.bin", "needed by"}},
};

class ExampleBuildFailures : public ::testing::TestWithParam<std::tuple<ExampleBuild, BrokenInput>> {};

TEST_P(ExampleBuildFailures, FailAndLeaveNoTargetTakenAsDone) {
    const auto& [row, broken] = GetParam();
    Checkout checkout(row);
    const fs::path out = checkout / row.output_dir;
    broken.change(checkout, row);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("build " + std::to_string(attempt));
        BuildRun run = run_build(row, checkout, Input::dev_null);
        EXPECT_NE(run.status, 0) << run.output;
        for (const std::string& text : broken.said) EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
        if (broken.program_runs && row.runner == Runner::make) {
            EXPECT_NE(run.output.find("Error 200"), std::string::npos) << run.output;
        }
        EXPECT_FALSE(fs::exists(out / "demo.com")) << run.output;
        if (row.runner == Runner::make || !broken.program_runs) {
            EXPECT_FALSE(fs::exists(out / broken.target)) << run.output;
        }
    }
}

std::string failure_name(const ::testing::TestParamInfo<std::tuple<ExampleBuild, BrokenInput>>& info) {
    return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EachBuild, ExampleBuildFailures,
                         ::testing::Combine(::testing::ValuesIn(builds), ::testing::ValuesIn(broken_inputs)),
                         failure_name);

// DOSBox started headless (no window, no sound) with a configuration
// whose autoexec mounts `dir` as drive C:, runs DEMO.COM there and ends
// the emulator; the fastest CPU settings, and a time limit, so that the
// run ends in bounded time.
tool_test::ToolResult run_in_dosbox(const fs::path& dir) {
    tool_test::ScratchDir home;  // DOSBox writes its own default configuration there
    const fs::path config = home / "demo.conf";
    write_file(config,
               "[cpu]\ncore=dynamic\ncycles=max\n"
               "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[sblaster]\nsbtype=none\n"
               "[gus]\ngus=false\n[midi]\nmpu401=none\n"
               "[autoexec]\nmount c \"" + dir.string() + "\"\nc:\ndemo.com\nexit\n");
    tool_test::ToolCase run{"dosbox",
                            {"-i", "PATH=/usr/bin:/bin", "HOME=" + home.path().string(), "SDL_VIDEODRIVER=dummy",
                             "SDL_AUDIODRIVER=dummy", DOSBOX_EXECUTABLE, "-conf", config.string()},
                            "",
                            ""};
    run.limit = std::chrono::minutes(2);
    return tool_test::run_tool(ENV_EXECUTABLE, run, home.path());
}

class ExampleInDosbox : public ::testing::TestWithParam<ExampleBuild> {};

TEST_P(ExampleInDosbox, WritesWhatTheSamplesGive) {
    const ExampleBuild& row = GetParam();
    ASSERT_TRUE(installed_suite::tool_present(DOSBOX_EXECUTABLE, "dosbox"));
    // The song is the one the S3M builder describes, which the expected
    // tune bytes are worked out from.
    ASSERT_TRUE(read_file(fs::path(SOURCE_DIR) / "samples/tune.s3m") == tune_test::build_s3m(tune_test::sample_song()).bytes)
        << "samples/tune.s3m is not the S3M builder's sample song";
    Checkout checkout(row);
    const fs::path out = checkout / row.output_dir;
    BuildRun build = run_build(row, checkout, Input::dev_null);
    ASSERT_EQ(build.status, 0) << build.output;

    tool_test::ToolResult run = run_in_dosbox(out);
    EXPECT_FALSE(run.timed_out) << "DOSBox did not end in time\n" << run.output << run.errors;
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    ASSERT_TRUE(fs::exists(out / "SEEN.TXT")) << "DEMO.COM wrote no SEEN.TXT\n" << run.output << run.errors;
    EXPECT_EQ(read_file(out / "SEEN.TXT"),
              example_build::seen_txt(read_file(checkout / "samples/logo.bin"), 16,
                                      read_file(checkout / "samples/title.ppm")));
}

INSTANTIATE_TEST_SUITE_P(EachBuild, ExampleInDosbox, ::testing::ValuesIn(builds),
                         [](const ::testing::TestParamInfo<ExampleBuild>& info) { return info.param.name; });

}  // namespace
