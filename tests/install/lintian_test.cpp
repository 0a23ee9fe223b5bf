// The Debian package as lintian, Debian's package checker, sees it: no
// error and no warning. Every tag, the informational and pedantic ones
// too, is printed in the test's output; of those only the ones that say a
// program is not hardened or not stripped fail, in a hardened build.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/install/installed_suite.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;

struct LintianRun {
    int status = -1;  // 0: checked, and no error or warning
    std::vector<std::string> tags;  // "E: dos-data-tools: tag [where]", one a line
    std::string errors;
};

LintianRun lintian_of_package(const tool_test::ScratchDir& work) {
    LintianRun run;
    if (!installed_suite::tool_present(LINTIAN_EXECUTABLE, "lintian")) {
        ADD_FAILURE() << installed_suite::tool_present(LINTIAN_EXECUTABLE, "lintian").message();
        return run;
    }
    fs::path package = installed_suite::debian_package(work.path());
    if (package.empty()) return run;
    tool_test::ToolCase lintian{
        "lintian", {"--display-info", "--pedantic", "--fail-on", "error,warning", package.string()}, "", ""};
    tool_test::ToolResult result = tool_test::run_tool(LINTIAN_EXECUTABLE, lintian, work.path());
    run.status = result.status;
    run.errors = result.errors;
    const std::string& output = result.output;
    for (std::size_t start = 0; start < output.size();) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (line.size() > 2 && line[1] == ':') run.tags.push_back(line);
        start = end + 1;
    }
    std::cout << "lintian " << package.filename().string() << ": exit status " << run.status << ", "
              << run.tags.size() << " tags\n";
    for (const std::string& tag : run.tags) std::cout << "  " << tag << "\n";
    return run;
}

TEST(DebianPackage, HasNoLintianErrorOrWarning) {
    tool_test::ScratchDir work;
    LintianRun run = lintian_of_package(work);
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const std::string& tag : run.tags) {
        EXPECT_NE(tag.rfind("E:", 0), 0u) << tag;
        EXPECT_NE(tag.rfind("W:", 0), 0u) << tag;
    }
}

TEST(DebianPackage, HoldsHardenedAndStrippedPrograms) {
    if (!DOS_TOOLS_HARDENED) GTEST_SKIP() << "this build is not hardened (DOS_TOOLS_HARDENING off, or the sanitizers)";
    tool_test::ScratchDir work;
    LintianRun run = lintian_of_package(work);
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const std::string& tag : run.tags)
        for (const char* unhardened :
             {"hardening-no-relro", "hardening-no-bindnow", "hardening-no-pie", "binary-has-unneeded-section",
              "unstripped-binary-or-object"})
            EXPECT_EQ(tag.find(unhardened), std::string::npos) << tag;
}

}  // namespace
