// The Debian package of the arm64 cross build as a Raspberry Pi gets it:
// lintian finds no error or warning and no unhardened program; it holds
// what this build's own package holds; its dependencies name the
// libraries its programs need; and the README's Raspberry Pi block runs
// on its programs, unpacked and started under qemu-aarch64 (its first
// line, which installs the package into the system, names the package
// that the cross build makes).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/datainc/expected_include.hpp"
#include "tests/install/examples.hpp"
#include "tests/install/installed_suite.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::ScratchDir;
using tool_test::ToolCase;

const std::string package_name = "dos-data-tools_" SUITE_VERSION "_arm64.deb";

fs::path arm64_package() {
    const fs::path package = fs::path(ARM64_PACKAGE_DIR) / package_name;
    EXPECT_TRUE(fs::exists(package)) << package << " was not made (./suite arm64)";
    return package;
}

fs::path unpacked(const fs::path& package, const fs::path& dir) {
    tool_test::shell("'" DPKG_DEB_EXECUTABLE "' -x '" + package.string() + "' '" + dir.string() + "'");
    return dir;
}

TEST(Arm64Package, HasNoLintianErrorOrWarningAndNoUnhardenedProgram) {
    ASSERT_TRUE(installed_suite::tool_present(LINTIAN_EXECUTABLE, "lintian"));
    ScratchDir dir;
    ToolCase lintian{"lintian", {"--display-info", "--pedantic", "--fail-on", "error,warning", arm64_package().string()},
                     "", ""};
    const tool_test::ToolResult result = tool_test::run_tool(LINTIAN_EXECUTABLE, lintian, dir.path());
    std::cout << "lintian " << package_name << ": exit status " << result.status << "\n" << result.output;
    EXPECT_EQ(result.status, 0) << result.errors;
    for (const char* unhardened : {"hardening-no-relro", "hardening-no-bindnow", "hardening-no-pie",
                                   "binary-has-unneeded-section", "unstripped-binary-or-object", "E: ", "W: "})
        EXPECT_EQ(result.output.find(unhardened), std::string::npos) << unhardened;
    EXPECT_EQ(tool_test::shell("'" DPKG_DEB_EXECUTABLE "' -f '" + arm64_package().string() + "' Architecture"),
              "arm64\n");
}

// The same files, links and pages as this build's own (amd64) package.
TEST(Arm64Package, HoldsWhatThePackageOfThisBuildHolds) {
    ScratchDir work;
    const fs::path amd64 = installed_suite::debian_package(work.path());
    ASSERT_FALSE(amd64.empty());
    ScratchDir arm64_root, amd64_root;
    EXPECT_EQ(tool_test::describe(installed_suite::listing(unpacked(arm64_package(), arm64_root.path()))),
              tool_test::describe(installed_suite::listing(unpacked(amd64, amd64_root.path()))));
}

// The packages named in Depends are those of the shared libraries that
// the cross objdump finds the programs need, and libc6's version is at
// least the newest GLIBC_ version of a symbol they take from it.
TEST(Arm64Package, DependsOnThePackagesOfTheLibrariesItsProgramsNeed) {
    ASSERT_TRUE(installed_suite::tool_present(AARCH64_OBJDUMP_EXECUTABLE, "binutils-aarch64-linux-gnu"));
    const std::map<std::string, std::string> package_of = {{"libc.so.6", "libc6"},
                                                           {"ld-linux-aarch64.so.1", "libc6"},
                                                           {"libm.so.6", "libc6"},
                                                           {"libstdc++.so.6", "libstdc++6"},
                                                           {"libgcc_s.so.1", "libgcc-s1"}};
    ScratchDir root;
    unpacked(arm64_package(), root.path());
    std::set<std::string> needed_packages;
    std::string newest_glibc = "0";
    for (const auto& program : installed_suite::built_programs()) {
        const std::string path = (root / "usr/bin" / program.name).string();
        const std::string needed = tool_test::shell("'" AARCH64_OBJDUMP_EXECUTABLE "' -p '" + path +
                                                    "' | awk '$1 == \"NEEDED\" { print $2 }'");
        for (std::size_t start = 0; start < needed.size();) {
            const std::size_t end = needed.find('\n', start);
            const std::string library = needed.substr(start, end - start);
            ASSERT_TRUE(package_of.contains(library)) << program.name << " needs " << library;
            needed_packages.insert(package_of.at(library));
            start = end + 1;
        }
        const std::string glibc = tool_test::shell("'" AARCH64_OBJDUMP_EXECUTABLE "' -T '" + path +
                                                   "' | grep -o 'GLIBC_[0-9.]*' | cut -c7- | sort -V | tail -n1");
        newest_glibc = tool_test::shell("printf '%s\\n' '" + newest_glibc + "' '" + glibc.substr(0, glibc.size() - 1) +
                                        "' | sort -V | tail -n1");
        newest_glibc.pop_back();
    }
    const std::string depends =
        tool_test::shell("'" DPKG_DEB_EXECUTABLE "' -f '" + arm64_package().string() + "' Depends");
    std::set<std::string> named;
    std::string libc_version;
    for (std::size_t start = 0; start < depends.size();) {
        std::size_t end = depends.find_first_of(",\n", start);
        std::string item = depends.substr(start, end - start);
        item.erase(0, item.find_first_not_of(' '));
        const std::string name = item.substr(0, item.find(' '));
        named.insert(name);
        if (name == "libc6") libc_version = item.substr(item.find(">= ") + 3, item.find(')') - item.find(">= ") - 3);
        start = end + 1;
    }
    EXPECT_EQ(named, needed_packages) << depends;
    const std::string newer = tool_test::shell("printf '%s\\n' '" + libc_version + "' '" + newest_glibc +
                                               "' | sort -V | tail -n1");
    EXPECT_EQ(newer, libc_version + "\n") << "libc6 (>= " << libc_version << ") but a symbol of GLIBC_" << newest_glibc;
}

// The README's block for the Raspberry Pi: its first line installs the
// package that the cross build makes; the lines after it run word for
// word with the package's programs on PATH, each started under qemu.
TEST(Arm64Package, TheReadmeBlockForTheRaspberryPiRunsOnItsPrograms) {
    const std::string install_line = "sudo apt install ./" + package_name;
    const examples::Block* block = nullptr;
    const std::vector<examples::Block> blocks =
        examples::markdown_blocks(tool_test::read_file(fs::path(SOURCE_DIR) / "README.md"));
    for (const examples::Block& candidate : blocks)
        if (!candidate.lines.empty() && candidate.lines[0] == install_line) block = &candidate;
    ASSERT_NE(block, nullptr) << "the README shows no block that begins with " << install_line;
    ScratchDir root;
    unpacked(arm64_package(), root.path());
    ScratchDir bin;
    for (const auto& program : installed_suite::built_programs())
        for (const std::string& name : {program.name, installed_suite::lower_case(program.name)}) {
            tool_test::write_file(bin / name, "#!/bin/sh\nexec '" QEMU_AARCH64_EXECUTABLE "' -L /usr/aarch64-linux-gnu '" +
                                                  (root / "usr/bin" / name).string() + "' \"$@\"\n");
            fs::permissions(bin / name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        }
    std::string rest;
    for (std::size_t line = 1; line < block->lines.size(); ++line) rest += block->lines[line] + "\n";
    ScratchDir dir;
    fs::copy_file(fs::path(SOURCE_DIR) / "samples/logo.bin", dir / "logo.bin");
    ToolCase run{"the README's block",
                 {"-i", "PATH=" + bin.path().string() + ":/usr/bin:/bin", "LC_ALL=C", "bash", "-e", "-c", rest}, "",
                 "DATA2SRC " SUITE_VERSION "\r\n"};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(ENV_EXECUTABLE, run, dir.path())));
    EXPECT_EQ(tool_test::read_file(dir / "logo.inc"),
              datainc_test::expected_include(tool_test::read_file(dir / "logo.bin"), 1, false));
}

}  // namespace
