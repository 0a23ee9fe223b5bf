// The tarballs of the portable programs as a user gets them, for x86-64
// and for arm64: the tree of an install with a README at its top;
// programs that are static PIE, hardened, and run in an empty root (the
// arm64 ones under qemu-aarch64-static, itself the only other file there)
// writing the same bytes as this build's programs, which the Debian
// package ships; the CMake package found where the tarball was unpacked;
// and the README's block for the tarball, run word for word.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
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

struct Tarball {
    std::string processor;  // as the name says it: x86_64, aarch64
    std::string emulator;   // what starts its programs here; empty: they run as they are
};

void PrintTo(const Tarball& tarball, std::ostream* out) { *out << tarball.processor; }

const std::vector<Tarball> tarballs = {{"x86_64", ""}, {"aarch64", QEMU_AARCH64_STATIC_EXECUTABLE}};

std::string tarball_name(const std::string& processor) {
    return "dos-data-tools-" SUITE_VERSION "-linux-" + processor;
}

fs::path tarball_path(const std::string& processor) {
    return fs::path(PORTABLE_PACKAGE_DIR) / (tarball_name(processor) + ".tar.gz");
}

// The tarball unpacked into `dir` with tar, as a user unpacks it: its tree.
fs::path unpack(const std::string& processor, const fs::path& dir) {
    EXPECT_TRUE(fs::exists(tarball_path(processor))) << tarball_path(processor) << " was not made (./suite portable)";
    tool_test::shell("tar -xzf '" + tarball_path(processor).string() + "' -C '" + dir.string() + "'");
    return dir / tarball_name(processor);
}

class PortablePackage : public ::testing::TestWithParam<Tarball> {};

// The tree of `cmake --install` of this build, and the README for it.
TEST_P(PortablePackage, HoldsTheTreeOfAnInstallAndItsReadme) {
    ScratchDir dir;
    const fs::path tree = unpack(GetParam().processor, dir.path());
    ScratchDir prefix;
    installed_suite::install_into(prefix.path());
    tool_test::Files expected = installed_suite::listing(prefix.path());
    expected["README"] = tool_test::read_file(fs::path(SOURCE_DIR) / "packaging/README.portable");
    EXPECT_EQ(tool_test::describe(installed_suite::listing(tree)), tool_test::describe(expected));
}

// readelf's view of each program: a position-independent executable
// (type DYN) with no loader and no shared library, full RELRO and
// immediate binding.
TEST_P(PortablePackage, EachProgramIsAStaticHardenedPie) {
    ScratchDir dir;
    const fs::path tree = unpack(GetParam().processor, dir.path());
    for (const auto& program : installed_suite::built_programs()) {
        const std::string path = (tree / "bin" / program.name).string();
        const std::string headers = tool_test::shell("readelf -hlW '" + path + "'");
        const std::string dynamic = tool_test::shell("readelf -dW '" + path + "'");
        EXPECT_NE(headers.find("DYN (Position-Independent Executable file)"), std::string::npos) << program.name;
        EXPECT_EQ(headers.find("INTERP"), std::string::npos) << program.name << ": names a loader";
        EXPECT_NE(headers.find("GNU_RELRO"), std::string::npos) << program.name;
        EXPECT_EQ(dynamic.find("(NEEDED)"), std::string::npos) << program.name << ": needs a shared library";
        EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << program.name;
        EXPECT_NE(dynamic.find("Flags: NOW PIE"), std::string::npos) << program.name;
        EXPECT_EQ(fs::read_symlink(tree / "bin" / installed_suite::lower_case(program.name)), program.name);
    }
}

// A run of each program on copies of the samples.
struct SampleRun {
    std::string program;
    std::vector<std::string> args;
};

const std::vector<SampleRun> sample_runs = {
    {"DATA2SRC", {"-ab", "logo.bin", "logo.inc"}},
    {"DATA2SRC", {"-pw", "logo.bin", "logo.inc"}},
    {"DATA2SRC", {"-ad", "missing.bin", "logo.inc"}},
    {"DATA2SRC", {"--version"}},
    {"WAVETAB", {"-ab", "sine.inc", "16", "0", "255", "1", "0", "360"}},
    {"WAVESTEP", {"-pw", "step.inc", "32", "-100", "100", "1", "0", "180"}},
    {"TUNECONV", {"tune.s3m", "tune.xat"}},
    {"HUEDUMP", {"*.lbm", "0", "16"}},
};

void copy_samples(const fs::path& dir) {
    for (const char* sample : {"logo.bin", "tune.s3m", "title.lbm"})
        fs::copy_file(fs::path(SOURCE_DIR) / "samples" / sample, dir / sample);
}

// Each program of the tarball alone in an empty root (with the emulator
// when it needs one), its samples beside it, against this build's
// program on the same samples: the same output, status and files.
TEST_P(PortablePackage, RunsInAnEmptyRootAsThePackagesProgramsDo) {
    ASSERT_TRUE(installed_suite::tool_present(UNSHARE_EXECUTABLE, "util-linux"));
    ScratchDir dir;
    const fs::path tree = unpack(GetParam().processor, dir.path());
    for (const SampleRun& sample : sample_runs) {
        const std::string name = sample.program + " " + sample.args[0];
        ScratchDir packaged;
        copy_samples(packaged.path());
        ToolCase run{name, sample.args, "", ""};
        const tool_test::ToolResult expected =
            tool_test::run_tool(*installed_suite::built_program(sample.program), run, packaged.path());

        ScratchDir root;
        copy_samples(root.path());
        fs::copy_file(tree / "bin" / sample.program, root / sample.program);
        ToolCase portable = run;
        portable.args = {"--root=" + root.path().string(), "--wd=/"};
        if (!GetParam().emulator.empty()) {
            fs::copy_file(GetParam().emulator, root / "emulator");
            portable.args.push_back("/emulator");
        }
        portable.args.push_back("/" + sample.program);
        portable.args.insert(portable.args.end(), sample.args.begin(), sample.args.end());
        const tool_test::ToolResult result = tool_test::run_tool(UNSHARE_EXECUTABLE, portable, dir.path());
        EXPECT_EQ(result.status, expected.status) << name << "\n" << result.errors;
        EXPECT_EQ(tool_test::escaped(result.output), tool_test::escaped(expected.output)) << name;
        EXPECT_EQ(tool_test::escaped(result.errors), tool_test::escaped(expected.errors)) << name;
        fs::remove(root / sample.program);
        fs::remove(root / "emulator");
        EXPECT_EQ(tool_test::describe(tool_test::snapshot(root.path())),
                  tool_test::describe(tool_test::snapshot(packaged.path())))
            << name;
    }
}

// A project's find_package(DosDataTools) finds the programs where the
// tarball was unpacked and then moved: the imported programs' paths are
// those of the moved tree.
TEST_P(PortablePackage, TheCMakePackageIsFoundWhereverTheTreeLies) {
    ScratchDir dir;
    const fs::path moved = dir / "moved";
    fs::rename(unpack(GetParam().processor, dir.path()), moved);
    ScratchDir project;
    tool_test::write_file(project / "CMakeLists.txt",
                          "cmake_minimum_required(VERSION 3.20)\nproject(uses_the_tools NONE)\n"
                          "find_package(DosDataTools 0.1 REQUIRED)\n"
                          "get_target_property(where DosDataTools::DATA2SRC LOCATION)\n"
                          "message(STATUS \"DATA2SRC: ${where}\")\n");
    const std::string output = tool_test::shell("'" CMAKE_EXECUTABLE "' -S '" + project.path().string() + "' -B '" +
                                                (project / "build").string() + "' -DCMAKE_PREFIX_PATH='" +
                                                moved.string() + "'");
    EXPECT_NE(output.find("DATA2SRC: " + (moved / "bin/DATA2SRC").string() + "\n"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Tarballs, PortablePackage, ::testing::ValuesIn(tarballs),
                         [](const ::testing::TestParamInfo<Tarball>& info) { return info.param.processor; });

// The README's block for the tarball, word for word, in a directory that
// holds the tarball and the sample logo, with a bare PATH: this system's
// own tarball (x86-64, as uname -m says).
TEST(PortableReadme, TheTarballsBlockRunsWordForWord) {
    const examples::Block* block = nullptr;
    const std::vector<examples::Block> blocks =
        examples::markdown_blocks(tool_test::read_file(fs::path(SOURCE_DIR) / "README.md"));
    for (const examples::Block& candidate : blocks)
        if (!candidate.lines.empty() && candidate.lines[0].starts_with("tar -xzf dos-data-tools-")) block = &candidate;
    ASSERT_NE(block, nullptr) << "the README shows no block that unpacks the tarball";
    ScratchDir dir;
    fs::copy_file(tarball_path("x86_64"), dir / tarball_path("x86_64").filename());
    fs::copy_file(fs::path(SOURCE_DIR) / "samples/logo.bin", dir / "logo.bin");
    ToolCase run{"the README's block", {"-i", "PATH=/usr/bin:/bin", "LC_ALL=C", "bash", "-e", "-c", block->text()}, "",
                 "DATA2SRC " SUITE_VERSION "\r\n"};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(ENV_EXECUTABLE, run, dir.path())));
    EXPECT_EQ(tool_test::read_file(dir / "logo.inc"),
              datainc_test::expected_include(tool_test::read_file(dir / "logo.bin"), 1, false));
}

}  // namespace
