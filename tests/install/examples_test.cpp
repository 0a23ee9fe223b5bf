// Every example of the manual pages and the README, run as a reader would
// run it. Each shell session in one scratch directory holding the files it
// names, the programs under their lower-case names on PATH, every command
// in turn through bash and its output (standard error included, without
// the CRs) compared with what the example shows; every nasm or Turbo
// Pascal source fed to nasm or fpc -Mtp with the include file the session
// before it wrote, and what comes out compared with values worked out
// apart from the programs. The README is followed from the top as a
// reader would, on a fresh copy of the repository: its command blocks in
// turn, the install, the example's build and its run in DOSBox; the build
// files of examples/ must be shown whole; and DEVELOPING.md's output of
// ./suite demo is compared with what the demo prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/install/example_build.hpp"
#include "tests/install/examples.hpp"
#include "tests/install/installed_suite.hpp"
#include "tests/support/consumers.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::read_file;
using tool_test::write_file;

enum class Consumer { nasm, turbo_pascal };

// A source in an example, found by its text.
struct SourceExample {
    Consumer consumer;
    std::string text;      // the block, line by line, as the page shows it
    std::string constant;  // Turbo Pascal: the typed constant, printed one element a line
    // nasm: the bytes of the flat binary; Turbo Pascal: what the program prints.
    std::function<std::string(const fs::path& dir)> expected;
};

enum class Format { manual_page, markdown };

struct Document {
    std::string name;
    fs::path path;
    Format format;
    std::function<void(const fs::path& dir)> setup;  // the files the examples work on
    std::vector<SourceExample> sources;
};

void PrintTo(const Document& document, std::ostream* out) { *out << document.name; }

fs::path sample(const std::string& name) { return fs::path(SOURCE_DIR) / "samples" / name; }

void copy_sample(const fs::path& dir, const std::string& sample_name, const std::string& name) {
    fs::copy_file(sample(sample_name), dir / name);
}

// A 256-colour picture as HUEDUMP reads it: 8 planes in byte 28 of the
// bitmap header, the colour map from byte 48.
// An IFF ILBM file of 8 planes: FORM, the bitmap header, a colour map of
// 256 random colours.
std::string picture_of_256_colours(unsigned seed) {
    auto big_endian = [](std::uint32_t n) {
        return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    };
    std::string header(20, '\0');
    header[8] = 8;  // planes, byte 28 of the file
    std::string chunks = "BMHD" + big_endian(20) + header + "CMAP" + big_endian(3 * 256) +
                         tool_test::random_bytes(3 * 256, seed);
    return "FORM" + big_endian(static_cast<std::uint32_t>(4 + chunks.size())) + "ILBM" + chunks;
}

// The first 16 colours of the picture's CMAP chunk, cut from 8 to 6 bits.
std::string palette_of_title(const fs::path& dir) {
    std::string picture = read_file(dir / "title.lbm");
    std::size_t map = picture.find("CMAP");
    EXPECT_NE(map, std::string::npos) << "title.lbm has no colour map";
    std::string colours = picture.substr(map + 8, 16 * 3);
    for (char& c : colours) c = static_cast<char>(static_cast<unsigned char>(c) >> 2);
    return colours;
}

const std::vector<Document> documents = {
    {"data2src",
     fs::path(SOURCE_DIR) / "man/data2src.1",
     Format::manual_page,
     [](const fs::path& dir) { copy_sample(dir, "logo.bin", "logo.bin"); },
     {{Consumer::nasm, "logo:\n%include \"logo.inc\"\n", "",
       [](const fs::path& dir) { return read_file(dir / "logo.bin"); }},
      {Consumer::turbo_pascal, "const Logo: array[0..35] of Byte = (\n{$I LOGOPAS.INC}\n);\n", "Logo",
       [](const fs::path& dir) { return examples::one_a_line(examples::bytes_of(read_file(dir / "logo.bin"))); }}}},
    {"wavetab",
     fs::path(SOURCE_DIR) / "man/wavetab.1",
     Format::manual_page,
     nullptr,
     {{Consumer::turbo_pascal, "const Sine: array[0..16] of Integer = (\n{$I SIN16.INC}\n0);\n", "Sine",
       [](const fs::path&) { return examples::sine_of_sixteen_words_and_closing_zero(); }}}},
    {"huedump",
     fs::path(SOURCE_DIR) / "man/huedump.1",
     Format::manual_page,
     [](const fs::path& dir) {
         copy_sample(dir, "title.ppm", "title.ppm");
         fs::create_directory(dir / "art");
         write_file(dir / "art/sea.bbm", picture_of_256_colours(1));
         write_file(dir / "art/sky.bbm", picture_of_256_colours(2));
     },
     {{Consumer::nasm, "%include \"title.pal\"\n", "", palette_of_title}}},
    {"tuneconv",
     fs::path(SOURCE_DIR) / "man/tuneconv.1",
     Format::manual_page,
     [](const fs::path& dir) { copy_sample(dir, "tune.s3m", "song.s3m"); },
     {}},
    {"README",
     fs::path(SOURCE_DIR) / "README.md",
     Format::markdown,
     // "On copies of the files in samples/".
     [](const fs::path& dir) {
         for (const char* name : {"logo.bin", "title.lbm", "tune.s3m"}) copy_sample(dir, name, name);
     },
     {{Consumer::turbo_pascal, "const Logo: array[0..35] of Byte = (\n{$I LOGO.INC}\n);\n", "Logo",
       [](const fs::path& dir) { return examples::one_a_line(examples::bytes_of(read_file(dir / "logo.bin"))); }},
      {Consumer::turbo_pascal, "const Sine: array[0..16] of Integer = (\n{$I SIN16.INC}\n0);\n", "Sine",
       [](const fs::path&) { return examples::sine_of_sixteen_words_and_closing_zero(); }}}},
};

// The programs under their lower-case names, as the examples call them.
void link_programs(const fs::path& bin) {
    for (const auto& program : installed_suite::built_programs())
        fs::create_symlink(program.path, bin / installed_suite::lower_case(program.name));
}

// `command` through bash in `dir`, with $? the status of the command
// before; what the terminal shows, standard error included.
tool_test::ToolResult run_command(const fs::path& dir, const fs::path& bin, const std::string& command,
                                  int previous_status) {
    std::string script = "exec 2>&1; (exit " + std::to_string(previous_status) + "); " + command;
    tool_test::ToolCase run{command,
                            {"-i", "PATH=" + bin.string() + ":/usr/bin:/bin", "LC_ALL=C", BASH_EXECUTABLE, "-c", script},
                            "",
                            ""};
    return tool_test::run_tool(ENV_EXECUTABLE, run, dir);
}

std::string numbered(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  | " + tool_test::escaped(line) + "\n";
    return text;
}

void run_session(const examples::Block& block, const fs::path& dir, const fs::path& bin) {
    int status = 0;
    for (const examples::Step& step : examples::session_steps(block)) {
        tool_test::ToolResult result = run_command(dir, bin, step.command, status);
        status = result.status;
        std::vector<std::string> lines = examples::terminal_lines(result.output);
        EXPECT_TRUE(examples::shows(step.shown, lines))
            << "$ " << step.command << "\nshown:\n" << numbered(step.shown) << "run (exit status " << result.status
            << "):\n" << numbered(lines);
    }
}

void run_source(const SourceExample& source, const fs::path& dir) {
    if (source.consumer == Consumer::nasm) {
        std::string binary = tool_test::assemble(dir, source.text);
        EXPECT_EQ(tool_test::escaped(binary), tool_test::escaped(source.expected(dir))) << "nasm of:\n" << source.text;
        return;
    }
    std::string program = "program Example;\n" + source.text + "var I: Integer;\nbegin\n  for I := Low(" +
                          source.constant + ") to High(" + source.constant + ") do WriteLn(" + source.constant +
                          "[I]);\nend.\n";
    EXPECT_EQ(tool_test::run_pascal(dir, program), source.expected(dir)) << "fpc -Mtp of:\n" << program;
}

std::vector<examples::Block> blocks_of(const Document& document) {
    std::string text = read_file(document.path);
    if (document.format == Format::markdown) return examples::markdown_blocks(text);
    examples::PageBlocks page = examples::manual_page_examples(text);
    EXPECT_EQ(page.fault, "") << document.path;
    return page.blocks;
}

// The README's command blocks (```sh) that a reader does not paste as
// printed when following it from the top, each with the test that runs
// what it shows instead.
const std::vector<std::pair<std::string, std::string>> alternative_blocks = {
    {"cpack -G DEB --config build/CPackConfig.cmake -B build/package",
     "installs for the whole system (sudo apt); DebianPackage builds and unpacks the package"},
    {"./suite demo    # build the five programs, run them on the bundled samples, show the results",
     "builds into build/ with the tests when GoogleTest is there; Readme.TheSuiteDemoRunsFromAFreshCopy runs "
     "./suite demo, and ./suite test is the run of all these tests"},
    {"tar -xzf dos-data-tools-0.1.0-linux-$(uname -m).tar.gz",
     "needs the tarball of ./suite portable; PortableReadme.TheTarballsBlockRunsWordForWord runs it beside the tarball"},
    {"sudo apt install ./dos-data-tools_0.1.0_arm64.deb",
     "installs an arm64 package for the whole system; Arm64Package.TheReadmeBlockForTheRaspberryPiRunsOnItsPrograms "
     "runs the lines after the install on the package's programs under qemu"},
};

// The README's command blocks that a reader runs at the end, after
// everything else: removing the install.
const std::vector<std::string> last_blocks = {"xargs rm < build/install_manifest.txt"};

bool last(const examples::Block& block) {
    return !block.lines.empty() &&
           std::find(last_blocks.begin(), last_blocks.end(), block.lines[0]) != last_blocks.end();
}

bool alternative(const examples::Block& block) {
    for (const auto& [first_line, why] : alternative_blocks)
        if (!block.lines.empty() && block.lines[0] == first_line) return true;
    return false;
}

// A block of a reader's shell session: run in the directory and with the
// PATH where the block before it left the shell, stopping at the first
// command that fails; the directory it ends in and its PATH are kept for
// the next block in `where` and `path`.
tool_test::ToolResult run_block(const examples::Block& block, const fs::path& home, const fs::path& where,
                                const fs::path& path) {
    std::string script = "set -e\ncd \"$(cat '" + where.string() + "')\"\nexport PATH=\"$(cat '" + path.string() +
                         "')\"\n" + block.text() + "pwd > '" + where.string() + "'\nprintf %s \"$PATH\" > '" +
                         path.string() + "'\n";
    // No display: DOSBox runs without a window and without sound.
    tool_test::ToolCase run{block.text(),
                            {"-i", "HOME=" + home.string(), "LC_ALL=C", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                             "CMAKE_BUILD_PARALLEL_LEVEL=2", BASH_EXECUTABLE, "-c", "exec 2>&1 </dev/null; " + script},
                            "",
                            ""};
    run.limit = std::chrono::minutes(8);
    return tool_test::run_tool(ENV_EXECUTABLE, run, home);
}

const examples::Block* block_beginning(const std::vector<examples::Block>& blocks, const std::string& first_line) {
    for (const examples::Block& block : blocks)
        if (!block.lines.empty() && block.lines[0] == first_line) return &block;
    return nullptr;
}

std::string with_crlf(const examples::Block& block) {
    std::string text;
    for (const std::string& line : block.lines) text += line + "\r\n";
    return text;
}

// The README followed from the top on a fresh copy of the repository, in
// a scratch home: the programs built without the tests and installed into
// ~/.local, the example built with make and then with CMake in the same
// tree, its program run in DOSBox; what it writes is what the README shows
// and what the samples and the formulas give.
TEST(Readme, FollowedFromTheTopInstallsBuildsAndRunsTheExample) {
    ASSERT_TRUE(installed_suite::tool_present(NASM_EXECUTABLE, "nasm"));
    ASSERT_TRUE(installed_suite::tool_present(PPMTOILBM_EXECUTABLE, "netpbm"));
    ASSERT_TRUE(installed_suite::tool_present(MAKE_EXECUTABLE, "make"));
    ASSERT_TRUE(installed_suite::tool_present(DOSBOX_EXECUTABLE, "dosbox"));
    const std::vector<examples::Block> blocks = examples::markdown_blocks(read_file(fs::path(SOURCE_DIR) / "README.md"));
    tool_test::ScratchDir home;
    const fs::path top = home / "dos-data-tools";
    fs::create_directory(top);
    example_build::copy_repository(top);
    const fs::path where = home / ".where";
    write_file(where, top.string());
    // The PATH of a shell that started before the install made
    // ~/.local/bin: Debian's ~/.profile adds it only when it exists.
    const fs::path path = home / ".path";
    write_file(path, "/usr/bin:/bin");

    std::size_t run = 0;
    auto run_in_turn = [&](const examples::Block& block) {
        ++run;
        tool_test::ToolResult result = run_block(block, home.path(), where, path);
        ASSERT_EQ(result.status, 0) << "the block\n" << block.text() << "fails:\n" << result.output;
        ASSERT_FALSE(result.timed_out) << block.text();
    };
    for (const examples::Block& block : blocks) {
        if (block.info != "sh" || alternative(block) || last(block)) continue;
        run_in_turn(block);
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(run, 4u) << "the install, PATH, the example's build and its run";

    // The install built the programs alone: no tests, so no GoogleTest.
    EXPECT_TRUE(fs::exists(top / "build/datainc/DATA2SRC"));
    EXPECT_FALSE(fs::exists(top / "build/tests")) << "the README's build builds the tests";
    for (const auto& program : installed_suite::built_programs())
        EXPECT_TRUE(fs::exists(home / (".local/bin/" + installed_suite::lower_case(program.name)))) << program.name;

    const std::string logo = read_file(top / "samples/logo.bin");
    const std::string picture = read_file(top / "samples/title.ppm");
    for (const char* dir : {"examples", "build-examples"}) {
        std::string program = read_file(top / dir / "demo.com");
        EXPECT_NE(program.find(example_build::built_in_data(logo, 16, picture)), std::string::npos) << dir;
    }
    const examples::Block* shown = block_beginning(blocks, "logo.inc:");
    ASSERT_NE(shown, nullptr) << "the README does not show SEEN.TXT";
    ASSERT_TRUE(fs::exists(top / "examples/SEEN.TXT")) << "DEMO.COM wrote no SEEN.TXT";
    EXPECT_EQ(read_file(top / "examples/SEEN.TXT"), with_crlf(*shown));
    EXPECT_EQ(with_crlf(*shown), example_build::seen_txt(logo, 16, picture));

    // Last, the install removed: every file it wrote is gone.
    const std::string manifest = read_file(top / "build/install_manifest.txt");
    std::size_t removals = 0;
    for (const examples::Block& block : blocks) {
        if (block.info != "sh" || !last(block)) continue;
        ++removals;
        run_in_turn(block);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(removals, last_blocks.size()) << "the README no longer shows how to remove the install";
    std::size_t installed = 0;
    for (const std::string& file : examples::terminal_lines(manifest)) {
        ++installed;
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file << " is still there";
    }
    EXPECT_GT(installed, 5u) << "build/install_manifest.txt lists too little:\n" << manifest;
}

// "./suite demo" of the README's first block, typed in a fresh copy of
// the repository: the build, then what DEVELOPING.md shows it prints.
TEST(Readme, TheSuiteDemoRunsFromAFreshCopy) {
    const std::vector<examples::Block> blocks = examples::markdown_blocks(read_file(fs::path(SOURCE_DIR) / "README.md"));
    const examples::Block* block = block_beginning(blocks, alternative_blocks[1].first);
    ASSERT_NE(block, nullptr) << "the README does not show ./suite demo";
    const std::string command = block->lines[0].substr(0, block->lines[0].find("  "));
    ASSERT_EQ(command, "./suite demo");
    const examples::Block* shown = nullptr;
    const std::vector<examples::Block> guide = examples::markdown_blocks(read_file(fs::path(SOURCE_DIR) / "DEVELOPING.md"));
    for (const examples::Block& candidate : guide)
        if (!candidate.lines.empty() && candidate.lines[0].rfind("== samples/logo.bin", 0) == 0) shown = &candidate;
    ASSERT_NE(shown, nullptr) << "DEVELOPING.md shows no output of ./suite demo";

    tool_test::ScratchDir top;
    example_build::copy_repository(top.path());
    tool_test::ToolCase demo{command,
                             {"-i", "HOME=" + top.path().string(), "PATH=/usr/bin:/bin", "LC_ALL=C", "SUITE_JOBS=2",
                              BASH_EXECUTABLE, "-c", "exec 2>&1 </dev/null; " + command},
                             "",
                             ""};
    demo.limit = std::chrono::minutes(8);
    tool_test::ToolResult result = tool_test::run_tool(ENV_EXECUTABLE, demo, top.path());
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<std::string> lines = examples::terminal_lines(result.output);
    auto from = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("== samples/logo.bin"); });
    std::vector<std::string> printed(from, lines.end());
    EXPECT_TRUE(examples::shows(shown->lines, printed)) << "DEVELOPING.md:\n" << numbered(shown->lines) << "demo:\n" << numbered(printed);
}

// Every command block of the README is either followed above or an
// alternative whose test is named.
TEST(Readme, RunsOrNamesTheTestOfEachCommandBlock) {
    std::size_t alternatives = 0;
    for (const examples::Block& block : examples::markdown_blocks(read_file(fs::path(SOURCE_DIR) / "README.md")))
        if (block.info == "sh" && alternative(block)) ++alternatives;
    EXPECT_EQ(alternatives, alternative_blocks.size()) << "an alternative is no longer in the README";
}

// "samples/title.lbm ... that netpbm's ppmtoilbm -fixplanes 4 made of
// samples/title.ppm".
TEST(Readme, TheSamplePictureIsTheWritersOfTheSamplePpm) {
    tool_test::ScratchDir dir;
    EXPECT_TRUE(tool_test::ilbm_by_writer(dir.path(), read_file(sample("title.ppm")), 4) == read_file(sample("title.lbm")));
}

// The README shows the build files of examples/ whole, as they are, and
// of the program's source lines that stand in it one after another.
TEST(ReadmeExampleBuild, ShowsTheBuildFilesWholeAndAnExcerptOfTheProgram) {
    std::vector<examples::Block> blocks = examples::markdown_blocks(read_file(fs::path(SOURCE_DIR) / "README.md"));
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / "examples"))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"CMakeLists.txt", "Makefile", "demo.asm"}));
    for (const char* build_file : {"Makefile", "CMakeLists.txt"}) {
        std::string text = read_file(fs::path(SOURCE_DIR) / "examples" / build_file);
        bool shown = false;
        for (const examples::Block& block : blocks) shown = shown || block.text() == text;
        EXPECT_TRUE(shown) << "the README does not show examples/" << build_file << " as it is";
    }
    std::string program = read_file(fs::path(SOURCE_DIR) / "examples/demo.asm");
    const examples::Block* excerpt = nullptr;
    for (const examples::Block& block : blocks)
        if (block.info == "nasm") excerpt = &block;
    ASSERT_NE(excerpt, nullptr) << "the README shows nothing of examples/demo.asm";
    EXPECT_NE(program.find("\n" + excerpt->text()), std::string::npos) << "not lines of examples/demo.asm:\n"
                                                                        << excerpt->text();
}

// DEVELOPING.md shows what ./suite demo prints after its build; the demo's
// show_demo run on this build must print it.
TEST(DeveloperGuideDemo, ShowsWhatTheDemoPrints) {
    const examples::Block* shown = nullptr;
    std::vector<examples::Block> blocks = examples::markdown_blocks(read_file(fs::path(SOURCE_DIR) / "DEVELOPING.md"));
    for (const examples::Block& block : blocks)
        if (!block.lines.empty() && block.lines[0].rfind("== samples/logo.bin", 0) == 0) shown = &block;
    ASSERT_NE(shown, nullptr) << "DEVELOPING.md shows no output of ./suite demo";
    // TAB is spelt out as <TAB> and CR LF as <CR><LF>, as the demo does.
    tool_test::ScratchDir dir;
    tool_test::ToolCase demo{"show_demo",
                             {"-i", "PATH=/usr/bin:/bin", "LC_ALL=C", "TMPDIR=" + dir.path().string(), BASH_EXECUTABLE,
                              "-c", "exec 2>&1; source \"$1\"; show_demo \"$2\"", "show_demo", SOURCE_DIR "/suite", BUILD_DIR},
                             "",
                             ""};
    tool_test::ToolResult result = tool_test::run_tool(ENV_EXECUTABLE, demo, dir.path());
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> lines = examples::terminal_lines(result.output);
    EXPECT_TRUE(examples::shows(shown->lines, lines)) << "DEVELOPING.md:\n" << numbered(shown->lines) << "demo:\n" << numbered(lines);
}

class DocumentExamples : public ::testing::TestWithParam<Document> {};

TEST_P(DocumentExamples, ShowWhatTheyDo) {
    const Document& document = GetParam();
    std::vector<examples::Block> blocks = blocks_of(document);
    tool_test::ScratchDir dir;
    tool_test::ScratchDir bin;
    link_programs(bin.path());
    if (document.setup) document.setup(dir.path());

    std::size_t sessions = 0;
    std::set<std::string> sources_run;
    for (const examples::Block& block : blocks) {
        if (examples::is_session(block)) {
            ++sessions;
            run_session(block, dir.path(), bin.path());
            continue;
        }
        const SourceExample* source = nullptr;
        for (const SourceExample& candidate : document.sources)
            if (candidate.text == block.text()) source = &candidate;
        if (source != nullptr) {
            run_source(*source, dir.path());
            sources_run.insert(source->text);
        } else if (document.format == Format::manual_page) {
            ADD_FAILURE() << "an example that no test runs:\n" << block.text();
        }
    }
    EXPECT_GT(sessions, 0u) << "no session found in " << document.path;
    for (const SourceExample& source : document.sources)
        EXPECT_EQ(sources_run.count(source.text), 1u) << "no longer an example:\n" << source.text;
}

INSTANTIATE_TEST_SUITE_P(EachDocument, DocumentExamples, ::testing::ValuesIn(documents),
                         [](const ::testing::TestParamInfo<Document>& info) { return info.param.name; });

struct ShownCase {
    std::string name;
    std::vector<std::string> shown;
    std::vector<std::string> lines;
    bool matches;
};

void PrintTo(const ShownCase& row, std::ostream* out) { *out << row.name; }

class ShownOutput : public ::testing::TestWithParam<ShownCase> {};

// The comparison must be able to fail, and "..." must leave out lines
// only where it stands.
TEST_P(ShownOutput, MatchesOnlyWhatIsShown) {
    const ShownCase& row = GetParam();
    EXPECT_EQ(examples::shows(row.shown, row.lines), row.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShownOutput,
    ::testing::Values(ShownCase{"same_lines", {"a", "b"}, {"a", "b"}, true},
                      ShownCase{"other_line", {"a", "b"}, {"a", "c"}, false},
                      ShownCase{"line_more", {"a"}, {"a", "b"}, false},
                      ShownCase{"line_less", {"a", "b"}, {"a"}, false},
                      ShownCase{"nothing_shown_nothing_run", {}, {}, true},
                      ShownCase{"nothing_shown_output_run", {}, {"a"}, false},
                      ShownCase{"ellipsis_leaves_out_two", {"a", "...", "d"}, {"a", "b", "c", "d"}, true},
                      ShownCase{"ellipsis_is_at_least_one", {"a", "...", "d"}, {"a", "d"}, false},
                      ShownCase{"ellipsis_keeps_the_last", {"a", "...", "d"}, {"a", "b", "c"}, false}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return info.param.name; });

TEST(TerminalLines, DropTheCrsAndKeepALastLineWithoutLineEnd) {
    EXPECT_EQ(examples::terminal_lines("a\r\nb\r\nOverwrite? "),
              (std::vector<std::string>{"a", "b", "Overwrite? "}));
    EXPECT_EQ(examples::terminal_lines(""), std::vector<std::string>{});
}

TEST(ManualPageExamples, ResolveTheEscapesAndReportAnUnknownOne) {
    examples::PageBlocks page = examples::manual_page_examples(
        ".SH DESCRIPTION\n.EX\nnot an example\n.EE\n.SH EXAMPLES\n.EX\n$ tr \\-d \\(aq\\(rsr\\(aq\n\\&...\n.EE\n"
        ".SH NOTES\n");
    EXPECT_EQ(page.fault, "");
    ASSERT_EQ(page.blocks.size(), 1u);
    EXPECT_EQ(page.blocks[0].text(), "$ tr -d '\\r'\n...\n");
    EXPECT_NE(examples::manual_page_examples(".SH EXAMPLES\n.EX\n\\fBbold\\fR\n.EE\n").fault, "");
}

}  // namespace
