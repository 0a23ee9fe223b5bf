// The Windows zip as a user gets it: the five programs under their DOS
// names and nothing in lower case, the README and each program's manual
// page as plain text; programs that need no DLL but the system's; and the
// README's Windows examples run from the unpacked zip (under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/datainc/expected_include.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::ScratchDir;
using tool_test::ToolCase;

const std::vector<std::string> programs = {"DATA2SRC", "WAVETAB", "WAVESTEP", "TUNECONV", "HUEDUMP"};

fs::path the_zip() {
    for (const auto& entry : fs::directory_iterator(WINDOWS_PACKAGE_DIR))
        if (entry.path().filename().string().ends_with("-windows-x64.zip")) return entry.path();
    return {};
}

// The zip unpacked into `dir` by cmake's own unpacker.
void unpack_into(const fs::path& dir) {
    const fs::path zip = the_zip();
    ASSERT_FALSE(zip.empty()) << "no *-windows-x64.zip in " << WINDOWS_PACKAGE_DIR;
    tool_test::shell("cd '" + dir.string() + "' && '" CMAKE_EXECUTABLE "' -E tar xf '" + zip.string() + "'");
}

TEST(WindowsPackage, HoldsTheFiveProgramsTheReadmeAndEachPageAsText) {
    ScratchDir dir;
    unpack_into(dir.path());
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
    std::set<std::string> expected = {"README.md"};
    for (const std::string& program : programs) expected.insert({program + ".EXE", program + ".TXT"});
    EXPECT_EQ(names, expected);
    // The README's own lines, each ended by CR LF as the pages are.
    std::string readme_with_cr_lf;
    for (char c : tool_test::read_file(fs::path(SOURCE_DIR) / "README.md")) {
        if (c == '\n') readme_with_cr_lf += '\r';
        readme_with_cr_lf += c;
    }
    EXPECT_TRUE(tool_test::read_file(dir / "README.md") == readme_with_cr_lf)
        << "README.md is not the README with CR LF line ends";
    for (const std::string& program : programs) {
        const std::string page = tool_test::read_file(dir / (program + ".TXT"));
        EXPECT_NE(page.find("\r\nNAME\r\n"), std::string::npos) << program;
        EXPECT_NE(page.find(program), std::string::npos) << program;
        // Plain text: no overstriking, no terminal escapes, CR LF everywhere.
        EXPECT_EQ(page.find_first_of("\b\x1B"), std::string::npos) << program;
        for (std::size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && page[at - 1] == '\r') << program << ": a line end without CR at byte " << at;
    }
}

TEST(WindowsPackage, EachProgramNeedsNoDllButTheSystems) {
    ScratchDir dir;
    unpack_into(dir.path());
    for (const std::string& program : programs) {
        std::string imports =
            tool_test::shell("'" OBJDUMP_EXECUTABLE "' -p '" + (dir / (program + ".EXE")).string() + "' | grep 'DLL Name' || true");
        EXPECT_EQ(imports, "\tDLL Name: KERNEL32.dll\n\tDLL Name: msvcrt.dll\n") << program;
    }
}

// The examples of the README's Windows section, on copies of the samples.
TEST(WindowsPackage, TheReadmeExamplesRunFromTheZip) {
    ScratchDir programs_dir;
    unpack_into(programs_dir.path());
    ScratchDir dir;
    fs::copy_file(fs::path(SOURCE_DIR) / "samples" / "logo.bin", dir / "logo.bin");
    fs::copy_file(fs::path(SOURCE_DIR) / "samples" / "title.lbm", dir / "title.lbm");
    auto run = [&](const std::string& program, ToolCase row) {
        EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool((programs_dir / (program + ".EXE")).string(), row, dir.path())));
    };
    run("DATA2SRC", {"DATA2SRC -ab logo.bin logo.inc", {"-ab", "logo.bin", "logo.inc"}, "", ""});
    EXPECT_EQ(tool_test::read_file(dir / "logo.inc"),
              datainc_test::expected_include(tool_test::read_file(dir / "logo.bin"), 1, false));
    run("WAVETAB", {"WAVETAB -ab sine.inc 8 0 255 1 0 360", {"-ab", "sine.inc", "8", "0", "255", "1", "0", "360"}, "", ""});
    EXPECT_EQ(tool_test::read_file(dir / "sine.inc"), "\tdb\t 128, 218, 255, 218, 128,  37,   0,  37\r\n");
    run("HUEDUMP", {"HUEDUMP *.lbm 0 16", {"*.lbm", "0", "16"}, "", "Extracting palette from TITLE.LBM to TITLE.PAL\r\n"});
    EXPECT_TRUE(tool_test::read_file(dir / "title.pal").starts_with("; first_color\t\tequ\t0\r\n; number_of_colors\tequ\t16\r\n"));
}

}  // namespace
