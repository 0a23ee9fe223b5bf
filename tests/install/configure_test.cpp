// Configuring the build on a machine without GoogleTest (hidden from
// find_package here): the programs alone configure, as they are by
// default and with DOS_TOOLS_TESTS=OFF; with the tests wanted
// (DOS_TOOLS_TESTS=ON), configuring stops with a message that names the
// Debian package to install and the switch.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/install/example_build.hpp"
#include "tests/support/tool_test.hpp"

namespace {

struct ConfigureCase {
    std::string name;
    std::vector<std::string> options;
    bool configures;
    std::vector<std::string> shown;  // each must stand in cmake's output
};

void PrintTo(const ConfigureCase& row, std::ostream* out) { *out << row.name; }

// cmake breaks and indents its messages: they are compared as words.
std::string words_of(const std::string& said) {
    std::string words;
    for (char c : said) {
        if (c != '\n' && c != ' ') words += c;
        else if (!words.empty() && words.back() != ' ') words += ' ';
    }
    return words;
}

class WithoutGoogleTest : public ::testing::TestWithParam<ConfigureCase> {};

TEST_P(WithoutGoogleTest, ConfiguresOrNamesWhatIsMissing) {
    const ConfigureCase& row = GetParam();
    tool_test::ScratchDir dir;
    tool_test::ToolCase run{row.name, {"-S", SOURCE_DIR, "-B", (dir / "build").string(), "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"},
                            "", ""};
    run.args.insert(run.args.end(), row.options.begin(), row.options.end());
    tool_test::ToolResult result = tool_test::run_tool(CMAKE_EXECUTABLE, run, dir.path());
    std::string said = result.output + result.errors;
    if (row.configures) EXPECT_EQ(result.status, 0) << said;
    else EXPECT_NE(result.status, 0) << said;
    const std::string words = words_of(said);
    for (const std::string& text : row.shown) EXPECT_NE(words.find(text), std::string::npos) << text << "\n" << said;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WithoutGoogleTest,
    ::testing::Values(ConfigureCase{"by_default", {}, true, {"Generating done"}},
                      ConfigureCase{"tests_off", {"-DDOS_TOOLS_TESTS=OFF"}, true, {"Generating done"}},
                      ConfigureCase{"tests_wanted",
                                    {"-DDOS_TOOLS_TESTS=ON"},
                                    false,
                                    {"The tests need GoogleTest, which was not found.",
                                     "Install the Debian package libgtest-dev",
                                     "-DDOS_TOOLS_TESTS=OFF"}}),
    [](const ::testing::TestParamInfo<ConfigureCase>& info) { return info.param.name; });

// The layers hold by the build: a program folder that includes a header of
// the host, even one of its vocabulary, does not configure.
TEST(Layers, AProgramFolderThatIncludesTheHostDoesNotConfigure) {
    tool_test::ScratchDir dir;
    const std::filesystem::path top = dir / "suite";
    example_build::copy_repository(top);
    const std::filesystem::path flow = top / "palette" / "huedump.cpp";
    tool_test::write_file(flow, tool_test::read_file(flow) + "#include \"host/ascii.hpp\"\n");
    tool_test::ToolCase run{"a program folder that includes host/ascii.hpp",
                            {"-S", top.string(), "-B", (dir / "build").string()}, "", ""};
    tool_test::ToolResult result = tool_test::run_tool(CMAKE_EXECUTABLE, run, dir.path());
    EXPECT_NE(result.status, 0) << result.output << result.errors;
    EXPECT_NE(words_of(result.errors).find("a program folder uses common/ alone"), std::string::npos) << result.errors;
}

}  // namespace
