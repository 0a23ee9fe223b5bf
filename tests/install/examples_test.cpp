// Every example of the manual pages and the README, run as a reader would
// run it. Each shell session in one scratch directory holding the files it
// names, the programs under their lower-case names on PATH, every command
// in turn through bash and its output (standard error included, without
// the CRs) compared with what the example shows; every nasm or Turbo
// Pascal source fed to nasm or fpc -Mtp with the include file the session
// before it wrote, and what comes out compared with values worked out
// apart from the programs. The README's commands that call the programs
// in build/ or build the example of examples/ are run from a copy of the
// repository's top, the files of examples/ must be shown whole, and its
// output of ./suite demo is compared with what the demo prints.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <set>
#include <string>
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

std::string one_a_line(const std::vector<long>& values) {
    std::string text;
    for (long value : values) text += std::to_string(value) + "\n";
    return text;
}

std::vector<long> bytes_of(const std::string& bytes) {
    std::vector<long> values;
    for (unsigned char c : bytes) values.push_back(c);
    return values;
}

// 16 entries of a whole turn, -32767 to 32767, then the entry at 360
// degrees that closes the list.
std::string sine_of_sixteen_words_and_closing_zero() {
    std::vector<long> values;
    for (int k = 0; k < 16; ++k) values.push_back(std::lround(32767 * std::sin(k * std::numbers::pi / 8)));
    values.push_back(0);
    return one_a_line(values);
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
       [](const fs::path& dir) { return one_a_line(bytes_of(read_file(dir / "logo.bin"))); }}}},
    {"wavetab",
     fs::path(SOURCE_DIR) / "man/wavetab.1",
     Format::manual_page,
     nullptr,
     {{Consumer::turbo_pascal, "const Sine: array[0..16] of Integer = (\n{$I SIN16.INC}\n0);\n", "Sine",
       [](const fs::path&) { return sine_of_sixteen_words_and_closing_zero(); }}}},
    {"huedump",
     fs::path(SOURCE_DIR) / "man/huedump.1",
     Format::manual_page,
     [](const fs::path& dir) {
         copy_sample(dir, "title.lbm", "title.lbm");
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
     {}},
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

// A command of the README run from the top of the repository, with the
// programs where a build puts them; what it prints and writes as the
// README's text says.
struct RepositoryCommand {
    std::string text;
    std::optional<std::string> output;  // none: what the build tools print is not shown
    std::function<void(const fs::path& top)> check;
};

// demo.bin of the example build in `dir`: the logo, the 16 entries of the
// table, the tune the build made (2944 bytes, as the README says).
void check_demo(const fs::path& top, const std::string& dir) {
    std::string tune = read_file(top / dir / "tune.xat");
    EXPECT_EQ(tune.size(), 2944u);
    std::string demo = read_file(top / dir / "demo.bin");
    EXPECT_EQ(demo.size(), 2996u);
    EXPECT_EQ(tool_test::escaped(demo),
              tool_test::escaped(example_build::demo_bin(read_file(top / "samples/logo.bin"), 16, tune)));
}

const std::vector<RepositoryCommand> readme_commands = {
    {"build/datainc/DATA2SRC -pb samples/logo.bin logo.inc", "",
     [](const fs::path& top) {
         EXPECT_EQ(tool_test::escaped(read_file(top / "logo.inc")),
                   tool_test::escaped("   16,   0,  16,   0, 255, 254, 159, 243,\r\n"
                                      "  159, 245, 159, 245, 159, 243, 128,   1,\r\n"
                                      "  128,   1, 191, 253, 160,   5, 175, 245,\r\n"
                                      "  160,   5, 175, 197, 160,   5, 160,   5,\r\n"
                                      "  160,   5, 255, 255\r\n"));
     }},
    // "writes one line: TAB db TAB ` 128, 218, 255, 218, 128,  37,   0,  37` and CR LF"
    {"build/sine/WAVETAB -ab sine.inc 8 0 255 1 0 360", "",
     [](const fs::path& top) {
         EXPECT_EQ(read_file(top / "sine.inc"), "\tdb\t 128, 218, 255, 218, 128,  37,   0,  37\r\n");
     }},
    // "prints nothing and writes the 2944 bytes ...: "XAT", 10h and the song's name"
    {"build/tune/TUNECONV samples/tune.s3m tune.xat", "",
     [](const fs::path& top) {
         std::string tune = read_file(top / "tune.xat");
         EXPECT_EQ(tune.size(), 2944u);
         EXPECT_EQ(tool_test::escaped(tune.substr(0, 22)), tool_test::escaped("XAT\x10" "Floppy Drive Blues"));
     }},
    // "prints `Extracting palette from TITLE.LBM to TITLE.PAL` and writes title.pal"
    {"cp samples/title.lbm . && build/palette/HUEDUMP '*.lbm' 0 16",
     "Extracting palette from TITLE.LBM to TITLE.PAL\r\n",
     [](const fs::path& top) {
         const std::string first_lines =
             "; first_color\t\tequ\t0\r\n; number_of_colors\tequ\t16\r\n\r\n\tdb\t63, 16,  0\t; 0\r\n";
         EXPECT_EQ(read_file(top / "title.pal").substr(0, first_lines.size()), first_lines);
     }},
    // "Both make a demo.bin of 2996 bytes: the 36 bytes of the logo, the 16 of the table and the 2944 of the tune."
    {"cd examples && make SUITE_BUILD=../build", std::nullopt, [](const fs::path& top) { check_demo(top, "examples"); }},
    {"cmake -S examples -B build-examples -DSUITE_BUILD=$PWD/build && cmake --build build-examples", std::nullopt,
     [](const fs::path& top) { check_demo(top, "build-examples"); }},
};

// A line of a README block that runs from the top of the repository: the
// programs where a build puts them, or the example build.
bool runs_from_top(const std::string& line) {
    for (const char* start : {"build/", "cd examples ", "cmake -S examples "})
        if (line.rfind(start, 0) == 0) return true;
    return line.find("&& build/") != std::string::npos;
}

// The top of the repository as the README's commands meet it: the samples
// and the example, and the programs at their places in a build directory
// named build/.
void make_repository_top(const fs::path& top) {
    example_build::copy_checkout(top);
    for (const auto& program : installed_suite::built_programs()) {
        fs::path place = top / "build" / fs::path(program.path).lexically_relative(BUILD_DIR);
        fs::create_directories(place.parent_path());
        fs::create_symlink(program.path, place);
    }
}

TEST(ReadmeCommands, PrintAndWriteWhatTheReadmeSays) {
    std::set<std::string> run;
    for (const examples::Block& block : examples::markdown_blocks(read_file(fs::path(SOURCE_DIR) / "README.md"))) {
        for (const std::string& line : block.lines) {
            if (!runs_from_top(line)) continue;
            SCOPED_TRACE(line);
            const RepositoryCommand* command = nullptr;
            for (const RepositoryCommand& candidate : readme_commands)
                if (candidate.text == line) command = &candidate;
            if (command == nullptr) {
                ADD_FAILURE() << "a README command that no test runs";
                continue;
            }
            tool_test::ScratchDir top;
            make_repository_top(top.path());
            tool_test::ScratchDir bin;
            tool_test::ToolResult result = run_command(top.path(), bin.path(), line, 0);
            if (command->output) {
                EXPECT_EQ(tool_test::escaped(result.output), tool_test::escaped(*command->output));
            }
            EXPECT_EQ(result.status, 0) << result.output;
            command->check(top.path());
            run.insert(line);
        }
    }
    for (const RepositoryCommand& command : readme_commands)
        EXPECT_EQ(run.count(command.text), 1u) << "no longer in the README: " << command.text;
}

// The README shows every file of examples/ whole, as it is.
TEST(ReadmeExampleBuild, ShowsEachFileOfTheExampleWhole) {
    std::vector<examples::Block> blocks = examples::markdown_blocks(read_file(fs::path(SOURCE_DIR) / "README.md"));
    std::size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / "examples")) {
        ++files;
        std::string text = read_file(entry.path());
        bool shown = false;
        for (const examples::Block& block : blocks) shown = shown || block.text() == text;
        EXPECT_TRUE(shown) << "the README does not show " << entry.path() << " as it is";
    }
    EXPECT_GT(files, 0u);
}

// The README shows what ./suite demo prints after its build; the demo's
// show_demo run on this build must print it.
TEST(ReadmeDemo, ShowsWhatTheDemoPrints) {
    const examples::Block* shown = nullptr;
    std::vector<examples::Block> blocks = examples::markdown_blocks(read_file(fs::path(SOURCE_DIR) / "README.md"));
    for (const examples::Block& block : blocks)
        if (!block.lines.empty() && block.lines[0].rfind("== samples/logo.bin", 0) == 0) shown = &block;
    ASSERT_NE(shown, nullptr) << "the README shows no output of ./suite demo";
    // The README spells out TAB as <TAB> and CR LF as <CR><LF>, as the demo does.
    tool_test::ScratchDir dir;
    tool_test::ToolCase demo{"show_demo",
                             {"-i", "PATH=/usr/bin:/bin", "LC_ALL=C", "TMPDIR=" + dir.path().string(), BASH_EXECUTABLE,
                              "-c", "exec 2>&1; source \"$1\"; show_demo \"$2\"", "show_demo", SOURCE_DIR "/suite", BUILD_DIR},
                             "",
                             ""};
    tool_test::ToolResult result = tool_test::run_tool(ENV_EXECUTABLE, demo, dir.path());
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> lines = examples::terminal_lines(result.output);
    EXPECT_TRUE(examples::shows(shown->lines, lines)) << "README:\n" << numbered(shown->lines) << "demo:\n" << numbered(lines);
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
