// The example build of examples/ as a user runs it on a fresh checkout,
// with make and with CMake (Ninja and Unix Makefiles), the programs on
// PATH or in this build tree: the first build, then a rebuild after the
// logo changes and after the sine table's numbers change, with standard
// input from /dev/null and on a terminal; demo.bin each time compared with
// bytes worked out apart from the programs. And the builds that must
// fail: a table the program refuses, an input that is missing.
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

// One way of building the example, run at the top of the checkout.
struct ExampleBuild {
    std::string name;
    std::string command;      // "{build}" stands for this tree's build directory
    bool programs_on_path;    // else only the command's SUITE_BUILD finds them
    std::string output_dir;   // where the include files and demo.bin appear
    std::string build_file;   // the file that holds the sine table's numbers
    Runner runner;
};

void PrintTo(const ExampleBuild& row, std::ostream* out) { *out << row.name; }

const std::vector<ExampleBuild> builds = {
    {"make_with_suite_build", "cd examples && make SUITE_BUILD={build}", false, "examples", "examples/Makefile", Runner::make},
    {"make_on_path", "cd examples && make", true, "examples", "examples/Makefile", Runner::make},
    {"cmake_ninja_with_suite_build",
     "cmake -S examples -B build-examples -G Ninja -DSUITE_BUILD={build} && cmake --build build-examples", false,
     "build-examples", "examples/CMakeLists.txt", Runner::ninja},
    {"cmake_makefiles_on_path",
     "cmake -S examples -B build-examples -G 'Unix Makefiles' && cmake --build build-examples", true,
     "build-examples", "examples/CMakeLists.txt", Runner::make},
};

enum class Input { dev_null, terminal };

void PrintTo(Input input, std::ostream* out) { *out << (input == Input::terminal ? "on a terminal" : "no input"); }

// A checkout of the example below a scratch directory, and a directory
// for PATH that holds the programs under their DOS names when the build
// finds them there.
struct Checkout {
    tool_test::ScratchDir top;
    tool_test::ScratchDir bin;
    explicit Checkout(const ExampleBuild& row) {
        example_build::copy_checkout(top.path());
        if (!row.programs_on_path) return;
        for (const auto& program : installed_suite::built_programs())
            fs::create_symlink(program.path, bin / program.name);
    }
    fs::path operator/(const std::string& name) const { return top / name; }
};

struct BuildRun {
    std::string output;  // standard output and standard error
    int status = -1;
};

// The row's command through bash with a clean environment, its standard
// input /dev/null or a pseudo-terminal.
BuildRun run_build(const ExampleBuild& row, const Checkout& checkout, Input input) {
    std::string command = row.command;
    if (std::size_t at = command.find("{build}"); at != std::string::npos) command.replace(at, 7, BUILD_DIR);
    std::vector<std::string> args = {"-i", "PATH=" + checkout.bin.path().string() + ":/usr/bin:/bin", "LC_ALL=C",
                                     BASH_EXECUTABLE, "-c"};
    if (input == Input::dev_null) {
        args.push_back("exec 2>&1 </dev/null; " + command);
        tool_test::ToolResult result = tool_test::run_tool(ENV_EXECUTABLE, {row.name, args, "", ""}, checkout.top.path());
        return {result.output, result.status};
    }
    args.push_back(command);
    tool_test::TerminalRun result = tool_test::run_on_terminal(ENV_EXECUTABLE, args, checkout.top.path(), {});
    return {result.output, result.status};
}

void replace_in_file(const fs::path& path, const std::string& text, const std::string& by) {
    std::string content = read_file(path);
    std::size_t at = content.find(text);
    ASSERT_NE(at, std::string::npos) << path << " no longer holds " << text;
    write_file(path, content.replace(at, text.size(), by));
}

// The sine table's numbers as both build files give them.
const std::string sixteen_steps = " 16 0 255 1 0 360";

const char* const generated[] = {"logo.inc", "sine.inc", "tune.xat", "demo.bin"};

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

class ExampleBuilds : public ::testing::TestWithParam<std::tuple<ExampleBuild, Input>> {};

TEST_P(ExampleBuilds, RebuildWhatAnInputChanged) {
    const auto& [row, input] = GetParam();
    ASSERT_TRUE(installed_suite::tool_present(NASM_EXECUTABLE, "nasm"));
    ASSERT_TRUE(installed_suite::tool_present(MAKE_EXECUTABLE, "make"));
    ASSERT_TRUE(installed_suite::tool_present(NINJA_EXECUTABLE, "ninja-build"));
    Checkout checkout(row);
    const fs::path out = checkout / row.output_dir;
    const std::string logo = read_file(checkout / "samples/logo.bin");

    BuildRun first = run_build(row, checkout, input);
    ASSERT_EQ(first.status, 0) << first.output;
    // The tune file whole, as the README describes it: 2944 bytes, "XAT",
    // 10h and the song's name.
    const std::string tune = read_file(out / "tune.xat");
    EXPECT_EQ(tune.size(), 2944u);
    EXPECT_EQ(escaped(tune.substr(0, 22)), escaped("XAT\x10" "Floppy Drive Blues"));
    EXPECT_EQ(escaped(read_file(out / "demo.bin")), escaped(example_build::demo_bin(logo, 16, tune)));

    // A new logo: logo.inc and demo.bin are made again, and nothing else.
    auto times = times_of(out);
    const std::string new_logo = tool_test::random_bytes(40, 7);
    write_file(checkout / "samples/logo.bin", new_logo);
    BuildRun after_logo = run_build(row, checkout, input);
    ASSERT_EQ(after_logo.status, 0) << after_logo.output;
    EXPECT_EQ(escaped(read_file(out / "demo.bin")), escaped(example_build::demo_bin(new_logo, 16, tune)));
    EXPECT_EQ(made_again(times, out), (std::set<std::string>{"demo.bin", "logo.inc"})) << after_logo.output;

    // Other numbers for the table: sine.inc and demo.bin.
    times = times_of(out);
    replace_in_file(checkout / row.build_file, sixteen_steps, " 8 0 255 1 0 360");
    BuildRun after_table = run_build(row, checkout, input);
    ASSERT_EQ(after_table.status, 0) << after_table.output;
    EXPECT_EQ(escaped(read_file(out / "demo.bin")), escaped(example_build::demo_bin(new_logo, 8, tune)));
    EXPECT_EQ(made_again(times, out), (std::set<std::string>{"demo.bin", "sine.inc"})) << after_table.output;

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
    // created its (empty) file.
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
        EXPECT_FALSE(fs::exists(out / "demo.bin")) << run.output;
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

}  // namespace
