// What the tests of the installed suite share: the programs this tree
// builds, the tools the tests run (cmake, cpack, man, dpkg-deb), the
// Debian package, and a listing of an installed tree that names programs,
// links and pages.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/tool_test.hpp"

namespace installed_suite {

struct BuiltProgram {
    std::string name;  // the DOS name, as installed: DATA2SRC
    std::string path;  // the program in the build tree
};

// Every program this tree builds.
std::vector<BuiltProgram> built_programs();
std::optional<std::string> built_program(const std::string& name);

// data2src for DATA2SRC: the name of the link beside the program.
std::string lower_case(const std::string& name);

// Fails, naming the Debian package to install, when a tool the tests run
// was not found when the build was configured.
::testing::AssertionResult tool_present(const std::string& path, const std::string& package);

// cmake --install of this build tree into `prefix`.
void install_into(const std::filesystem::path& prefix);

// The Debian package of this build (cpack -G DEB) made in `work`; empty,
// with a failure, when cpack did not make exactly one.
std::filesystem::path debian_package(const std::filesystem::path& work);

// Every entry below `root`, as tool_test::snapshot gives it, except that an
// executable file is shown as "<program>" rather than by its bytes, and a
// file compressed with gzip -9n (*.gz) as gzip_of its text.
tool_test::Files listing(const std::filesystem::path& root);
std::string gzip_of(const std::string& text);

// man run with `locale` (LC_ALL) and `width` (MANWIDTH), standard output
// and standard error apart.
tool_test::ToolResult run_man(const std::vector<std::string>& args, const std::string& locale, int width);

}  // namespace installed_suite
