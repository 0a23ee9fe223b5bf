// The installed suite as a user gets it: cmake --install into a scratch
// prefix, and the Debian package of cpack -G DEB unpacked into a scratch
// root. Both must hold every program under its DOS name and a lower-case
// link to it, every manual page and the programs' CMake package; the
// programs must run from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/install/installed_suite.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;
using installed_suite::lower_case;
using tool_test::Files;
using tool_test::SceneRow;
using tool_test::ScratchDir;
using tool_test::write_file;

// One run of a program that does its real work, with every byte it must
// write worked out by hand.
struct ProgramJob {
    std::string program;
    SceneRow scene;
};

// A picture of 1 bit plane (2 colours) as ILBM writers lay it out: the
// FORM, the bitmap header (the plane count at byte 28), then the colour
// map chunk of 2 colours (its data from byte 48 on).
std::string two_colour_picture() {
    using namespace std::string_literals;
    std::string picture = "FORM\0\0\0\x2EILBMBMHD\0\0\0\x14"s + std::string(20, '\0') + "CMAP\0\0\0\x06"s;
    picture[28] = 1;
    const char colour_map[] = {'\xFF', '\x80', '\x00', '\x03', '\x04', '\xFC'};
    return picture + std::string(colour_map, sizeof colour_map);
}

// The smallest song: no instruments, the order list only its end mark, so
// one pattern, whose 64 rows are empty (64 zero bytes after its length
// word). Order list at 60h, the pattern pointer at 61h (paragraph 7).
std::string empty_song() {
    std::string song(112, '\0');
    song.replace(0, 9, "TEST SONG");
    song[0x20] = 1;        // OrdNum
    song[0x30] = 64;       // global volume
    song[0x31] = 6;        // initial speed
    song[0x32] = 125;      // initial tempo
    song[0x60] = '\xFF';   // end of the order list
    song[0x61] = 7;        // pattern 0 at 16 x 7 = 112
    return song + std::string(2 + 64, '\0');
}

// The tune file of that song: the header block alone (channel count 0),
// 16 x 21 = 336 bytes.
std::string empty_song_tune() {
    std::string tune(336, '\0');
    tune.replace(0, 4, "XAT\x10");
    tune.replace(4, 9, "TEST SONG");
    tune[42] = 1;  // pattern count
    tune[48] = 64;
    tune[49] = 6;
    tune[50] = 125;
    tune[62] = 21;  // pattern-area offset
    return tune;
}

const std::vector<ProgramJob> jobs = {
    {"DATA2SRC",
     {{"three bytes as an assembly include file", {"-ab", "in.bin", "out.inc"}, "", ""},
      [](const fs::path& dir) { write_file(dir / "in.bin", "\x01\x02\xFF"); },
      {{"out.inc", "\tdb\t  1,   2, 255\r\n"}}}},
    {"WAVETAB",
     {{"eight bytes of one sine turn", {"-ab", "sine.inc", "8", "0", "255", "1", "0", "360"}, "", ""},
      nullptr,
      {{"sine.inc", "\tdb\t 128, 218, 255, 218, 128,  37,   0,  37\r\n"}}}},
    {"WAVESTEP",
     {{"the same turn as differences", {"-ab", "step.inc", "8", "0", "255", "1", "0", "360"}, "", ""},
      nullptr,
      {{"step.inc", "\tdb\t 128,  90,  37, -37, -90, -91, -37,  37\r\n"}}}},
    {"HUEDUMP",
     {{"both colours of a one-plane picture", {"*.lbm", "0", "2"}, "",
       "Extracting palette from PIC.LBM to PIC.PAL\r\n"},
      [](const fs::path& dir) { write_file(dir / "pic.lbm", two_colour_picture()); },
      {{"pic.pal",
        "; first_color\t\tequ\t0\r\n"
        "; number_of_colors\tequ\t2\r\n"
        "\r\n"
        "\tdb\t63, 32,  0\t; 0\r\n"
        "\tdb\t 0,  1, 63\t; 1\r\n"}}}},
    {"TUNECONV",
     {{"a song of one empty pattern", {"song.s3m", "song.xat"}, "", ""},
      [](const fs::path& dir) { write_file(dir / "song.s3m", empty_song()); },
      {{"song.xat", empty_song_tune()}}}},
};

// The file of the CMake package that cmake writes at install time: shown
// as the imported programs it defines, which each must be.
const std::string imported_programs = "<DosDataTools:: of each program>";

bool defines_each_program(const std::string& text) {
    for (const auto& program : installed_suite::built_programs())
        if (text.find("add_executable(DosDataTools::" + program.name + " IMPORTED)") == std::string::npos &&
            text.find("\"${_IMPORT_PREFIX}/bin/" + program.name + "\"") == std::string::npos)
            return false;
    return true;
}

// The file of the exported targets for the build type of this tree
// (Release by default, RelWithDebInfo in the sanitized build).
const std::string configuration_targets = "DosDataToolsTargets-" BUILD_TYPE_LOWER ".cmake";

// The listing of an installed tree, the exported targets shown as
// imported_programs when they define every program.
Files installed_listing(const fs::path& root, const std::string& prefix) {
    Files files = installed_suite::listing(root);
    for (const std::string exported : {std::string("DosDataToolsTargets.cmake"), configuration_targets}) {
        auto file = files.find(prefix + "share/cmake/DosDataTools/" + exported);
        if (file != files.end() && defines_each_program(file->second)) file->second = imported_programs;
    }
    return files;
}

// What an installed tree under `root` (a prefix) must hold for the
// programs of this build; the programs themselves are shown as "<program>".
Files expected_tree(const std::string& root) {
    std::string bin = root + "bin";
    std::string man1 = root + "share/man/man1";
    std::string doc = root + "share/doc/dos-data-tools";
    std::string package = root + "share/cmake/DosDataTools";
    Files files;
    for (std::string directory : {bin, man1, doc, package}) {
        for (fs::path part = directory; !part.empty(); part = part.parent_path()) files[part.string()] = "<directory>";
    }
    for (const auto& program : installed_suite::built_programs()) {
        std::string lower = lower_case(program.name);
        files[bin + "/" + program.name] = "<program>";
        files[bin + "/" + lower] = "<link to " + program.name + ">";
        files[man1 + "/" + lower + ".1.gz"] =
            installed_suite::gzip_of(tool_test::read_file(fs::path(MAN_PAGE_DIR) / (lower + ".1")));
        files[man1 + "/" + program.name + ".1.gz"] = "<link to " + lower + ".1.gz>";
    }
    // One page serves both sine programs.
    files[man1 + "/wavestep.1.gz"] = "<link to wavetab.1.gz>";
    files[man1 + "/WAVESTEP.1.gz"] = "<link to wavetab.1.gz>";
    files[doc + "/copyright"] = tool_test::read_file(fs::path(SOURCE_DIR) / "packaging/copyright");
    files[doc + "/changelog.gz"] =
        installed_suite::gzip_of(tool_test::read_file(fs::path(SOURCE_DIR) / "packaging/changelog"));
    files[package + "/DosDataToolsConfig.cmake"] = tool_test::read_file(fs::path(SOURCE_DIR) / "cmake/DosDataToolsConfig.cmake");
    files[package + "/DosDataToolsConfigVersion.cmake"] = tool_test::read_file(fs::path(BUILD_DIR) / "DosDataToolsConfigVersion.cmake");
    files[package + "/DosDataToolsTargets.cmake"] = imported_programs;
    files[package + "/" + configuration_targets] = imported_programs;
    return files;
}

TEST(InstalledTree, HoldsEachProgramItsLowerCaseLinkAndItsPage) {
    ScratchDir prefix;
    installed_suite::install_into(prefix.path());
    EXPECT_EQ(tool_test::describe(installed_listing(prefix.path(), "")), tool_test::describe(expected_tree("")));
    for (const auto& program : installed_suite::built_programs()) {
        EXPECT_TRUE(tool_test::read_file(prefix / ("bin/" + program.name)) == tool_test::read_file(program.path))
            << program.name << " is installed with other bytes than were built";
    }
}

TEST(InstalledTree, ManFindsEachPageByEitherName) {
    ASSERT_TRUE(installed_suite::tool_present(MAN_EXECUTABLE, "man-db"));
    ScratchDir prefix;
    installed_suite::install_into(prefix.path());
    const fs::path man1 = prefix / "share/man/man1";
    for (const auto& program : installed_suite::built_programs()) {
        // wavestep.1.gz is a link to the page it shares.
        std::string page = program.name == "WAVESTEP" ? "wavetab.1.gz" : lower_case(program.name) + ".1.gz";
        for (const std::string& name : {program.name, lower_case(program.name)}) {
            auto found = installed_suite::run_man({"-M", (prefix / "share/man").string(), "-w", name}, "C", 80);
            EXPECT_EQ(found.status, 0) << "man -w " << name << "\n" << found.errors;
            std::string path = found.output.substr(0, found.output.find('\n'));
            std::error_code unreadable;
            EXPECT_TRUE(fs::equivalent(path, man1 / page, unreadable))
                << "man -w " << name << " finds " << found.output << ", not " << page;
        }
    }
}

void PrintTo(const ProgramJob& job, std::ostream* out) { *out << job.program << ": " << job.scene.run.name; }

class LowerCaseName : public ::testing::TestWithParam<ProgramJob> {};

TEST_P(LowerCaseName, RunsTheSameProgram) {
    const ProgramJob& job = GetParam();
    ASSERT_TRUE(installed_suite::built_program(job.program)) << job.program << " is not among the programs built";
    ScratchDir prefix;
    installed_suite::install_into(prefix.path());
    fs::path upper = prefix / ("bin/" + job.program);
    fs::path lower = prefix / ("bin/" + lower_case(job.program));
    ASSERT_TRUE(fs::is_symlink(lower)) << lower;
    EXPECT_TRUE(fs::equivalent(lower, upper)) << lower << " leads elsewhere than " << upper;
    tool_test::run_scenes(lower.string(), {job.scene});
}

std::string program_name(const ::testing::TestParamInfo<ProgramJob>& info) { return info.param.program; }

INSTANTIATE_TEST_SUITE_P(EachProgram, LowerCaseName, ::testing::ValuesIn(jobs), program_name);

TEST(DebianPackage, InstallsEachProgramItsLinkAndItsPageUnderUsr) {
    ASSERT_TRUE(installed_suite::tool_present(DPKG_DEB_EXECUTABLE, "dpkg"));
    ScratchDir work;
    fs::path made = installed_suite::debian_package(work.path());
    ASSERT_FALSE(made.empty());
    const std::string package = "'" + made.string() + "'";

    EXPECT_EQ(tool_test::shell("'" DPKG_DEB_EXECUTABLE "' -f " + package + " Package"), "dos-data-tools\n");
    // Found by dpkg-shlibdeps (Debian package dpkg-dev); without it the
    // package would say nothing of the C++ library the programs need.
    std::string depends = tool_test::shell("'" DPKG_DEB_EXECUTABLE "' -f " + package + " Depends");
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libstdc++6"), std::string::npos) << depends;

    fs::path root = work / "root";
    tool_test::shell("'" DPKG_DEB_EXECUTABLE "' -x " + package + " '" + root.string() + "'");
    EXPECT_EQ(tool_test::describe(installed_listing(root, "usr/")), tool_test::describe(expected_tree("usr/")));
    for (const ProgramJob& job : jobs) {
        SCOPED_TRACE(job.program);
        tool_test::run_scenes((root / ("usr/bin/" + job.program)).string(), {job.scene});
    }
}

}  // namespace
