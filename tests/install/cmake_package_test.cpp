// The programs' CMake package (find_package(DosDataTools)) as a project
// uses it, from this build tree: each function's custom command makes the
// file that its program makes, where the function says (a relative input
// in the source directory, a relative output in the binary directory,
// HUEDUMP's palette file beside a copy of a picture of the sources), and
// leaves the sources as they were; what a program could not be given is
// refused when the project is configured.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/tool_test.hpp"
#include "tests/tune/expected_tune.hpp"
#include "tests/tune/s3m_builder.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::Files;
using tool_test::write_file;

struct PackageCase {
    std::string name;
    std::string body;  // the project's lines after find_package
    std::function<void(const fs::path& source)> setup;
    bool configures;
    std::string said;  // what cmake must say when the project does not configure
    Files made;        // files of the binary directory, by their names there
};

void PrintTo(const PackageCase& row, std::ostream* out) { *out << row.name; }

// A picture of 1 bit plane, as ILBM writers lay it out: the plane count at
// byte 28, the colour map of 2 colours from byte 48.
std::string two_colour_picture() {
    using namespace std::string_literals;
    std::string picture = "FORM\0\0\0\x2EILBMBMHD\0\0\0\x14"s + std::string(20, '\0') + "CMAP\0\0\0\x06"s;
    picture[28] = 1;
    return picture + "\xFF\x80\x00\x03\x04\xFC"s;
}

const std::string two_colour_palette =
    "; first_color\t\tequ\t0\r\n; number_of_colors\tequ\t2\r\n\r\n\tdb\t63, 32,  0\t; 0\r\n\tdb\t 0,  1, 63\t; 1\r\n";

// A song of no instruments and one empty pattern: its tune file is the
// header block alone, 336 bytes.
tune_test::Song empty_song() { return {"EMPTY", 64, 6, 125, {255}, {}, {tune_test::Pattern{}}, std::nullopt}; }

std::string empty_song_tune() {
    tune_test::Header header{"EMPTY", 0, 0, 0, 1, 64, 6, 125, 21};
    return tune_test::TuneBytes(header, 336, 336).bytes();
}

// The build of `body`'s outputs: every file that a row names is a target.
std::string project(const PackageCase& row) {
    std::string outputs;
    for (const auto& [name, bytes] : row.made) outputs += " ${CMAKE_CURRENT_BINARY_DIR}/" + name;
    return "cmake_minimum_required(VERSION 3.20)\nproject(uses_the_package NONE)\n"
           "find_package(DosDataTools 0.1 REQUIRED)\n" +
           row.body + "\nadd_custom_target(made ALL DEPENDS" + outputs + ")\n";
}

const std::vector<PackageCase> cases = {
    {"data2src_from_the_sources",
     "dos_data2src(-ab logo.bin logo.inc)",
     [](const fs::path& source) { write_file(source / "logo.bin", "\x01\x02\xFF"); },
     true, "", {{"logo.inc", "\tdb\t  1,   2, 255\r\n"}}},
    {"wavetab_and_wavestep",
     "dos_wavetab(-ab sine.inc 8 0 255 1 0 360)\ndos_wavestep(-pb step.inc 8 0 255 1 0 360)",
     nullptr, true, "",
     {{"sine.inc", "\tdb\t 128, 218, 255, 218, 128,  37,   0,  37\r\n"},
      {"step.inc", "   128,  90,  37, -37, -90, -91, -37,  37,\r\n"}}},
    {"tuneconv_into_a_folder",
     "dos_tuneconv(songs/empty.s3m tunes/empty.xat)\nfile(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tunes)",
     [](const fs::path& source) {
         fs::create_directory(source / "songs");
         write_file(source / "songs/empty.s3m", tune_test::build_s3m(empty_song()).bytes);
     },
     true, "", {{"tunes/empty.xat", empty_song_tune()}}},
    // The palette file beside a copy of the picture, PAL in the letter
    // case of its extension.
    {"huedump_of_a_picture_of_the_sources",
     "dos_huedump(art/Title.LBM 0 2)",
     [](const fs::path& source) {
         fs::create_directory(source / "art");
         write_file(source / "art/Title.LBM", two_colour_picture());
     },
     true, "", {{"Title.LBM", two_colour_picture()}, {"Title.PAL", two_colour_palette}}},
    {"huedump_of_a_generated_picture",
     "add_custom_command(OUTPUT pic.bbm COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/pic.in pic.bbm\n"
     "  DEPENDS pic.in)\ndos_huedump(${CMAKE_CURRENT_BINARY_DIR}/pic.bbm 1 1)",
     [](const fs::path& source) { write_file(source / "pic.in", two_colour_picture()); },
     true, "",
     {{"pic.bbm", two_colour_picture()},
      {"pic.pal", "; first_color\t\tequ\t1\r\n; number_of_colors\tequ\t1\r\n\r\n\tdb\t 0,  1, 63\t; 1\r\n"}}},
    {"huedump_of_a_pattern", "dos_huedump(*.lbm 0 16)", nullptr, false,
     "dos_huedump: \"", {}},
    {"huedump_of_another_extension", "dos_huedump(title.gif 0 16)", nullptr, false,
     "is not one picture named *.LBM or *.BBM", {}},
    {"a_blank_in_a_path", "dos_data2src(-ab \"my logo.bin\" logo.inc)", nullptr, false,
     "holds a blank, which the program would take as two parameters", {}},
    {"a_parameter_short", "dos_wavetab(-ab sine.inc 8 0 255 1 0)", nullptr, false,
     "dos_wavetab: 7 parameters given, 8 expected", {}},
};

class CMakePackage : public ::testing::TestWithParam<PackageCase> {};

TEST_P(CMakePackage, MakesTheFilesOrRefusesTheProject) {
    const PackageCase& row = GetParam();
    tool_test::ScratchDir source;
    tool_test::ScratchDir binary;
    if (row.setup) row.setup(source.path());
    write_file(source / "CMakeLists.txt", project(row));
    const Files sources = tool_test::snapshot(source.path());

    std::string configure = "'" CMAKE_EXECUTABLE "' -S '" + source.path().string() + "' -B '" + binary.path().string() +
                            "' -G Ninja -DDosDataTools_DIR='" BUILD_DIR "' </dev/null";
    if (!row.configures) {
        std::string said = tool_test::shell(configure, 1);
        // cmake breaks its messages into lines; compare the words.
        std::string words;
        for (char c : said) {
            bool blank = c == '\n' || c == ' ';
            if (!blank) words += c;
            else if (!words.empty() && words.back() != ' ') words += ' ';
        }
        EXPECT_NE(words.find(row.said), std::string::npos) << said;
        return;
    }
    tool_test::shell(configure);
    tool_test::shell("'" CMAKE_EXECUTABLE "' --build '" + binary.path().string() + "' </dev/null");
    Files made;
    for (const auto& [name, bytes] : row.made) made[name] = tool_test::read_file(binary / name);
    EXPECT_EQ(tool_test::describe(made), tool_test::describe(row.made));
    EXPECT_EQ(tool_test::describe(tool_test::snapshot(source.path())), tool_test::describe(sources))
        << "the build changed the sources";
}

INSTANTIATE_TEST_SUITE_P(Rows, CMakePackage, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<PackageCase>& info) { return info.param.name; });

}  // namespace
