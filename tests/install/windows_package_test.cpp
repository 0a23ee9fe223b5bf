// The Windows zip as a user gets it: the five programs under their DOS
// names and nothing in lower case, its README.TXT and each program's
// manual page as plain text, the samples of the quick start and the CMake
// package; programs that need no DLL but the system's; texts that name no
// command of Linux alone and no file the zip does not hold; every example
// of README.TXT run from the unpacked zip as a reader runs it, in Wine's
// cmd.exe; and the example of examples/ built with CMake against the
// unpacked zip, cross-built for Windows with the programs under Wine.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/datainc/expected_include.hpp"
#include "tests/install/example_build.hpp"
#include "tests/install/examples.hpp"
#include "tests/support/consumers.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::read_file;
using tool_test::ScratchDir;
using tool_test::ToolCase;
using tool_test::write_file;

const std::vector<std::string> programs = {"DATA2SRC", "WAVETAB", "WAVESTEP", "TUNECONV", "HUEDUMP"};
const std::vector<std::string> samples = {"logo.bin", "tune.s3m", "title.lbm"};
const fs::path source_dir = SOURCE_DIR;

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

std::string with_crlf(const std::string& text) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(WindowsPackage, HoldsTheProgramsTheirTextsTheSamplesAndTheCMakePackage) {
    ScratchDir dir;
    unpack_into(dir.path());
    std::set<std::string> expected = {"README.TXT", "samples", "cmake"};
    for (const std::string& program : programs) expected.insert({program + ".EXE", program + ".TXT"});
    EXPECT_EQ(names_in(dir.path()), expected);
    EXPECT_TRUE(read_file(dir / "README.TXT") == with_crlf(read_file(source_dir / "packaging/README-windows.txt")))
        << "README.TXT is not packaging/README-windows.txt with CR LF line ends";
    for (const std::string& program : programs) {
        const std::string page = read_file(dir / (program + ".TXT"));
        EXPECT_NE(page.find("\r\nNAME\r\n"), std::string::npos) << program;
        EXPECT_NE(page.find(program), std::string::npos) << program;
        EXPECT_TRUE(std::regex_search(page, std::regex(R"(On[ \r\n]+Windows[ \r\n]+a[ \r\n]+thin[ \r\n]+layer)"))) << program << ": not the page for Windows";
        // Plain text: no overstriking, no terminal escapes, CR LF everywhere.
        EXPECT_EQ(page.find_first_of("\b\x1B"), std::string::npos) << program;
        for (std::size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && page[at - 1] == '\r') << program << ": a line end without CR at byte " << at;
    }
    EXPECT_EQ(names_in(dir / "samples"), std::set<std::string>(samples.begin(), samples.end()));
    for (const std::string& sample : samples)
        EXPECT_TRUE(read_file(dir / "samples" / sample) == read_file(source_dir / "samples" / sample)) << sample;
    for (const char* file : {"DosDataToolsConfig.cmake", "DosDataToolsConfigVersion.cmake", "DosDataToolsTargets.cmake"})
        EXPECT_TRUE(fs::exists(dir / "cmake" / file)) << file;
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

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// What a text of the zip must not say to a Windows user, and the files it
// names that the zip must hold (the programs of Windows itself aside).
void check_text(const std::string& name, const std::string& text, const std::set<std::string>& top_names,
                const fs::path& dir) {
    static const std::regex linux_only(R"((^|[^A-Za-z0-9_])(sudo|apt|apt-get|chmod|man)([^A-Za-z0-9_]|$))");
    static const std::regex shell_prompt(R"((^|\n)[ \t]*\$ )");
    static const std::regex linux_file(R"(\.md\b|\bman/|\b[a-z][a-z0-9]*\.1\b|DEVELOPING)");
    static const std::regex zip_file(R"(\b[A-Za-z0-9_]+\.(EXE|TXT)\b)", std::regex::icase);
    static const std::regex zip_path(R"(\b(samples|cmake)\\([A-Za-z0-9_.]*))");
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, linux_only)) << name << " names " << found[2];
    EXPECT_FALSE(std::regex_search(text, found, shell_prompt)) << name << " shows a shell prompt";
    EXPECT_FALSE(std::regex_search(text, found, linux_file)) << name << " names " << found[0];
    for (auto it = std::sregex_iterator(text.begin(), text.end(), zip_file); it != std::sregex_iterator(); ++it) {
        std::string file = upper((*it)[0]);
        if (file == "CMD.EXE") continue;
        EXPECT_EQ(top_names.count(file), 1u) << name << " names " << file << ", which the zip does not hold";
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), zip_path); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(fs::exists(dir / (*it)[1].str() / (*it)[2].str())) << name << " names " << (*it)[0];
}

TEST(WindowsPackage, TheTextsNameNoLinuxCommandAndOnlyFilesOfTheZip) {
    ScratchDir dir;
    unpack_into(dir.path());
    const std::set<std::string> top_names = names_in(dir.path());
    check_text("README.TXT", read_file(dir / "README.TXT"), top_names, dir.path());
    for (const std::string& program : programs)
        check_text(program + ".TXT", read_file(dir / (program + ".TXT")), top_names, dir.path());
}

// The check itself must find what it is for.
TEST(WindowsPackage, TheTextCheckFindsLinuxCommandsAndMissingFiles) {
    ScratchDir dir;
    const std::vector<std::string> faults = {"  sudo apt install x\r\n", "see man data2src\r\n", "chmod a-w x\r\n",
                                             "    $ data2src -ab a b\r\n", "see README.md\r\n", "man/data2src.1\r\n",
                                             "read LOST.TXT\r\n", "copy samples\\none.bin\r\n"};
    for (const std::string& fault : faults) {
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            check_text("fault", "DATA2SRC.EXE and cmd.exe\r\n" + fault, {"DATA2SRC.EXE"}, dir.path());
        }
        EXPECT_GT(failures.size(), 0) << "not found: " << fault;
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

// C:\DOSTOOLS of the Wine prefix: the zip unpacked where README.TXT puts
// it, removed again at the end.
class UnpackedIntoDriveC {
public:
    UnpackedIntoDriveC() : path_(fs::path(WINE_PREFIX) / "drive_c" / "DOSTOOLS") {
        fs::remove_all(path_);
        fs::create_directories(path_);
        unpack_into(path_);
    }
    ~UnpackedIntoDriveC() { fs::remove_all(path_); }
    UnpackedIntoDriveC(const UnpackedIntoDriveC&) = delete;
    UnpackedIntoDriveC& operator=(const UnpackedIntoDriveC&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const std::string prompt = "C:\\WORK> ";

// `line` typed at cmd.exe's prompt in `dir` after the `set` lines typed
// there before it (each run is a cmd.exe of its own): what the window
// shows, standard error included, and the exit status.
tool_test::ToolResult typed_at_the_prompt(const fs::path& dir, const std::vector<std::string>& settings,
                                          const std::string& line) {
    std::string typed;
    for (const std::string& setting : settings) typed += setting + "&& ";
    typed += line + " 2>&1";
    // Word by word, so that Wine puts the line together as typed.
    ToolCase row{line, {"/c"}, "", ""};
    for (std::size_t at = 0; at < typed.size();) {
        std::size_t end = std::min(typed.find(' ', at), typed.size());
        if (end > at) row.args.push_back(typed.substr(at, end - at));
        at = end + 1;
    }
    return tool_test::run_tool("cmd", row, dir);
}

std::string numbered(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  | " + tool_test::escaped(line) + "\n";
    return text;
}

void run_session(const examples::Block& block, const fs::path& dir, std::vector<std::string>& settings) {
    for (const examples::Step& step : examples::session_steps(block, prompt)) {
        tool_test::ToolResult result = typed_at_the_prompt(dir, settings, step.command);
        std::vector<std::string> lines = examples::terminal_lines(result.output);
        EXPECT_TRUE(examples::shows(step.shown, lines))
            << prompt << step.command << "\nshown:\n" << numbered(step.shown) << "run (exit status " << result.status
            << "):\n" << numbered(lines);
        if (step.command.starts_with("set ")) settings.push_back(step.command);
    }
}

std::string first_line(const examples::Block& block) { return block.lines.empty() ? "" : block.lines[0]; }

// The Turbo Pascal constants of README.TXT, each with the line that makes
// its include file (named in the text after it) and what it prints.
struct PascalExample {
    std::string constant;
    std::string makes_include;
    std::function<std::string(const fs::path& dir)> expected;
};

const std::vector<PascalExample> pascal_examples = {
    {"Logo", "DATA2SRC -pb logo.bin logopas.inc",
     [](const fs::path& dir) { return examples::one_a_line(examples::bytes_of(read_file(dir / "logo.bin"))); }},
    {"Sine", "WAVETAB -pw sin16.inc 16 -32767 32767 1 0 360",
     [](const fs::path&) { return examples::sine_of_sixteen_words_and_closing_zero(); }},
};

void run_pascal_example(const examples::Block& block, const std::string& readme, const fs::path& dir,
                        const std::vector<std::string>& settings) {
    const PascalExample* example = nullptr;
    for (const PascalExample& candidate : pascal_examples)
        if (first_line(block).starts_with("const " + candidate.constant + ":")) example = &candidate;
    ASSERT_NE(example, nullptr) << "a Pascal example that no test runs:\n" << block.text();
    EXPECT_NE(readme.find("made by " + example->makes_include), std::string::npos) << example->makes_include;
    EXPECT_EQ(typed_at_the_prompt(dir, settings, example->makes_include).status, 0) << example->makes_include;
    std::string program = "program Example;\n" + block.text() + "var I: Integer;\nbegin\n  for I := Low(" +
                          example->constant + ") to High(" + example->constant + ") do WriteLn(" + example->constant +
                          "[I]);\nend.\n";
    EXPECT_EQ(tool_test::run_pascal(dir, program), example->expected(dir)) << "fpc -Mtp of:\n" << program;
}

// README.TXT from the top as a reader follows it in cmd.exe, with the zip
// unpacked into C:\DOSTOOLS: every session line typed at the prompt and
// its output compared with what the text shows, the .BAT file saved as
// BUILD.BAT where the text says, the Pascal constants compiled with the
// include files the text names; the CMake lines are built by the test
// below.
TEST(WindowsPackage, TheReadmeExamplesRunInCmdFromTheZip) {
    UnpackedIntoDriveC tools;
    ScratchDir work;
    const std::string readme = read_file(tools.path() / "README.TXT");
    std::vector<std::string> settings;
    std::size_t sessions = 0;
    for (const examples::Block& block : examples::text_blocks(readme)) {
        if (examples::is_session(block, prompt)) {
            ++sessions;
            run_session(block, work.path(), settings);
        } else if (first_line(block) == "@echo off") {
            EXPECT_NE(readme.find("As BUILD.BAT in C:\\WORK:"), std::string::npos);
            write_file(work / "BUILD.BAT", with_crlf(block.text()));
        } else if (first_line(block).starts_with("const ")) {
            run_pascal_example(block, readme, work.path(), settings);
        } else if (first_line(block) != "find_package(DosDataTools 0.1 REQUIRED)") {
            ADD_FAILURE() << "an example that no test runs:\n" << block.text();
        }
    }
    EXPECT_GE(sessions, 4u) << "PATH, the quick start, NUL and BUILD.BAT";
    // What the quick start made, worked out apart from the programs.
    EXPECT_EQ(read_file(work / "logo.inc"), datainc_test::expected_include(read_file(work / "logo.old"), 1, false));
    EXPECT_EQ(tool_test::assemble(work.path(), "%include \"sine.inc\"\n"), example_build::sine_bytes(16));
    EXPECT_TRUE(read_file(work / "title.pal").starts_with("; first_color\t\tequ\t0\r\n; number_of_colors\tequ\t16\r\n"));
}

// The project of `lines` configured with the mingw-w64 toolchain against
// the unpacked zip in `zip` and built, the programs run under Wine (the
// emulator of a cross build, in the prefix whose server runs).
void cross_build(const fs::path& source, const fs::path& binary, const fs::path& zip) {
    const fs::path toolchain = binary.parent_path() / (binary.filename().string() + "-toolchain.cmake");
    write_file(toolchain, "include(" SOURCE_DIR "/cmake/mingw-w64-x86_64.cmake)\n"
                          "set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=" WINE_PREFIX " WINEDEBUG=-all " WINE_EXECUTABLE ")\n");
    tool_test::shell("'" CMAKE_EXECUTABLE "' -S '" + source.string() + "' -B '" + binary.string() +
                     "' -G Ninja -DCMAKE_TOOLCHAIN_FILE='" + toolchain.string() + "' -DDosDataTools_DIR='" +
                     (zip / "cmake").string() + "' </dev/null >/dev/null");
    tool_test::shell("'" CMAKE_EXECUTABLE "' --build '" + binary.string() + "' </dev/null >/dev/null");
}

// The example of examples/ and the CMake lines of README.TXT, built with
// the package of the unpacked zip: the include files and DEMO.COM hold
// what the samples and the formulas give.
TEST(WindowsPackage, ACMakeBuildForWindowsFindsThePackageOfTheZip) {
    ScratchDir top;
    fs::create_directory(top / "zip");
    unpack_into(top / "zip");
    example_build::copy_example(top.path());
    cross_build(top / "examples", top / "build-examples", top / "zip");
    const std::string logo = read_file(source_dir / "samples/logo.bin");
    const std::string picture = read_file(source_dir / "samples/title.ppm");
    EXPECT_NE(read_file(top / "build-examples/demo.com").find(example_build::built_in_data(logo, 16, picture)),
              std::string::npos);
    EXPECT_FALSE(read_file(top / "build-examples/tune.xat").empty());

    const examples::Block* lines = nullptr;
    const std::vector<examples::Block> blocks = examples::text_blocks(read_file(top / "zip/README.TXT"));
    for (const examples::Block& block : blocks)
        if (first_line(block) == "find_package(DosDataTools 0.1 REQUIRED)") lines = &block;
    ASSERT_NE(lines, nullptr) << "README.TXT shows no CMake lines";
    fs::create_directory(top / "project");
    write_file(top / "project/CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.20)\nproject(tables NONE)\n" + lines->text());
    fs::copy_file(source_dir / "samples/logo.bin", top / "project/logo.bin");
    cross_build(top / "project", top / "build-project", top / "zip");
    EXPECT_EQ(read_file(top / "build-project/logo.inc"), datainc_test::expected_include(logo, 1, false));
    EXPECT_EQ(tool_test::assemble(top / "build-project", "%include \"sine.inc\"\n"), example_build::sine_bytes(16));
}

// "CMake finds the package when C:\DOSTOOLS is on PATH": the folder on
// PATH is a prefix whose cmake/ folder CMake searches.
TEST(WindowsPackage, CMakeFindsThePackageOfAFolderOnPath) {
    ScratchDir top;
    fs::create_directory(top / "zip");
    unpack_into(top / "zip");
    fs::create_directory(top / "project");
    write_file(top / "project/CMakeLists.txt",
               "cmake_minimum_required(VERSION 3.20)\nproject(finds NONE)\nfind_package(DosDataTools 0.1 REQUIRED)\n"
               "message(STATUS \"package: ${DosDataTools_DIR}\")\n");
    std::string said = tool_test::shell("env -i PATH='" + (top / "zip").string() + ":/usr/bin:/bin' '" CMAKE_EXECUTABLE
                                        "' -S '" + (top / "project").string() + "' -B '" + (top / "build").string() +
                                        "' </dev/null");
    EXPECT_NE(said.find("package: " + (top / "zip/cmake").string() + "\n"), std::string::npos) << said;
}

}  // namespace
