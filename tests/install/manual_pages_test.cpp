// The manual pages in man/ as man shows them: no warning from the
// formatter on a UTF-8 terminal nor on a plain ASCII one, no line wider
// than 80 columns, every section a reader looks for, every message of the
// program and every kind of line it writes on standard error, its options
// and Ctrl-C's status, and its usage text exactly as the program prints it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/install/installed_suite.hpp"
#include "tests/support/terminal.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;

// Kept by hand and compared with the directory in ManDirectoryHoldsAPageForEveryProgram, so a page
// added to man/ must be added here too. render_cases also walks this list, which gives a new page
// its rendering checks without further work.
const std::vector<std::string> pages = {"data2src.1", "wavetab.1", "wavestep.1", "huedump.1", "tuneconv.1"};

std::string page_path(const std::string& page) { return (fs::path(MAN_PAGE_DIR) / page).string(); }

// The page as man formats it for a terminal of `width` columns.
std::string rendered(const std::string& page, const std::string& locale, int width) {
    // With -l man formats the file at the given path instead of searching the installed manual, so
    // the page of the source tree is the one under test.
    auto run = installed_suite::run_man({"-l", page_path(page)}, locale, width);
    // EXPECT and not ASSERT, because ASSERT may only stand in a function that returns void. After
    // a failure the caller goes on with whatever man wrote.
    EXPECT_EQ(run.status, 0) << page << "\n" << run.errors;
    return run.output;
}

// Cuts text at each `end`, which is left out of the pieces. An `end` that closes the text adds no
// empty last line, but blank lines within are kept: "a\n\nb\n" gives "a", "" and "b", and an empty
// text gives no lines. `end` must not be empty, or start would never move on.
std::vector<std::string> lines_of(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t stop = text.find(end, start);
        // A last line without its `end` still counts; start then passes the size of the text and
        // the loop stops.
        if (stop == std::string::npos) stop = text.size();
        lines.push_back(text.substr(start, stop - start));
        start = stop + end.size();
    }
    return lines;
}

// Characters, not bytes, of UTF-8 text.
std::size_t columns(const std::string& line) {
    std::size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. The three bytes E2 80
    // 90 add 1 + 0 + 0, so they count as one.
    for (unsigned char c : line) count += (c & 0xC0) != 0x80;
    return count;
}

// Typographic dashes and quotes that another groff may put for "-" and
// "'" become the plain characters, so that texts compare as typed.
std::string plain(std::string text) {
    // Each pair is the UTF-8 bytes to look for and the ASCII character to put in their place.
    const std::vector<std::pair<std::string, std::string>> typographic = {
        {"\xE2\x88\x92", "-"}, {"\xE2\x80\x90", "-"}, {"\xE2\x80\x99", "'"}, {"\xE2\x80\x98", "'"}};
    // The inner search resumes where the replacement was put. No replacement contains the bytes
    // looked for, and the text shrinks by two bytes each time, so the loop ends.
    for (const auto& [from, to] : typographic)
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at)) text.replace(at, from.size(), to);
    return text;
}

// Runs of blanks and line ends as one blank, none at the ends.
std::string one_blank_each(const std::string& text) {
    // The last character of joined is the only state: a blank is added only after a character that
    // is not one, which drops leading blanks and shortens runs. " a \n b " becomes "a b".
    std::string joined;
    for (char c : text) {
        bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (!blank) joined += c;
        else if (!joined.empty() && joined.back() != ' ') joined += ' ';
    }
    // Runs are already down to one blank, so at most one is left to remove at the end.
    if (!joined.empty() && joined.back() == ' ') joined.pop_back();
    return joined;
}

TEST(ManualPages, ManDirectoryHoldsAPageForEveryProgram) {
    // A set, since a directory is listed in no fixed order. Comparing whole sets fails for a file
    // too many as well as for one missing.
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(MAN_PAGE_DIR)) found.insert(entry.path().filename().string());
    EXPECT_EQ(found, std::set<std::string>(pages.begin(), pages.end()));
    // WAVESTEP shares the page of WAVETAB through a link. Its target is a bare file name, so the
    // link still holds when both files are installed in another directory. read_symlink throws
    // when wavestep.1 is a regular file, which fails the test too.
    EXPECT_EQ(fs::read_symlink(page_path("wavestep.1")), "wavetab.1");
}

// One run of man: a page and the locale to format it in. render_cases builds every pairing.
struct RenderCase {
    std::string page;
    std::string locale;  // C.UTF-8: a UTF-8 terminal; C: a plain ASCII one
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// RenderCase. Without it a failure would show the row as raw bytes.
void PrintTo(const RenderCase& row, std::ostream* out) { *out << row.page << " in " << row.locale; }

// Holds no state; it only hands the row to the test.
class ManualPageRendering : public ::testing::TestWithParam<RenderCase> {};

TEST_P(ManualPageRendering, HasNoWarningAndFitsEightyColumns) {
    // ASSERT ends the test here, so that a missing man is reported once with the package to
    // install and not as a string of failed checks.
    ASSERT_TRUE(installed_suite::tool_present(MAN_EXECUTABLE, "man-db"));
    const RenderCase& row = GetParam();
    // --warnings=w turns on all of groff's warnings. They come on standard error, which is why
    // that stream must be empty below, while the page itself comes on standard output.
    auto run = installed_suite::run_man({"--warnings=w", "-l", page_path(row.page)}, row.locale, 80);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "") << "warnings for " << row.page;
    std::vector<std::string> lines = lines_of(run.output, "\n");
    // The width check below passes for an output with no lines at all; this keeps an empty or
    // cut-off page from counting as a good one.
    ASSERT_GT(lines.size(), 20u) << "hardly anything rendered:\n" << run.output;
    // Measured in characters, since a line of 80 columns holds more than 80 bytes once it has a
    // dash or quote outside ASCII.
    for (const std::string& line : lines) EXPECT_LE(columns(line), 80u) << row.page << ": " << line;
}

// Five pages in two locales give ten rows.
std::vector<RenderCase> render_cases() {
    std::vector<RenderCase> cases;
    for (const std::string& page : pages)
        for (const char* locale : {"C.UTF-8", "C"}) cases.push_back({page, locale});
    return cases;
}

// GoogleTest takes only letters, digits and underscores in the name of a parameterized test, and
// the names must differ. "data2src.1" with "C.UTF-8" becomes "data2src_1_C_UTF_8"; page and locale
// together keep the rows apart.
std::string render_name(const ::testing::TestParamInfo<RenderCase>& info) {
    std::string name = info.param.page + "_" + info.param.locale;
    // The cast matters: isalnum is undefined for a negative char.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachPage, ManualPageRendering, ::testing::ValuesIn(render_cases()), render_name);

// The check above must be able to fail: man reports a page with a faulty
// request on standard error, which is all that the check reads.
TEST(ManualPageRendering, ReportsAPageWithAFault) {
    // The parameterized tests are registered under the prefix EachPage/, so this plain test can
    // use the same suite name beside them.
    ASSERT_TRUE(installed_suite::tool_present(MAN_EXECUTABLE, "man-db"));
    tool_test::ScratchDir dir;
    // The page is well formed up to its last line, a request that groff does not know. The warning
    // quotes that name, so finding XYZZY shows that this very fault was reported.
    tool_test::write_file(dir / "faulty.1", ".TH FAULTY 1\n.SH NAME\nfaulty \\- a page\n.XYZZY\n");
    // The same options, and the same width, as in the check of the real pages; change them
    // together, or this proves nothing about that check.
    auto run = installed_suite::run_man({"--warnings=w", "-l", (dir / "faulty.1").string()}, "C", 80);
    EXPECT_NE(run.errors.find("XYZZY"), std::string::npos) << "no warning: " << run.errors;
}

// One page and the texts it must show. The order of the texts does not matter, as each is searched
// for on its own.
struct ContentCase {
    std::string page;
    // Each must stand in the page as the program writes it; a part that
    // the run fills in is shown by the page's name for it (picture, NNN).
    std::vector<std::string> texts;
};

void PrintTo(const ContentCase& row, std::ostream* out) { *out << row.page; }

class ManualPageContents : public ::testing::TestWithParam<ContentCase> {};

// Sections are matched as whole lines of the page, messages as parts of the page joined into one
// line.
TEST_P(ManualPageContents, NamesEverySectionAndEveryMessage) {
    ASSERT_TRUE(installed_suite::tool_present(MAN_EXECUTABLE, "man-db"));
    const ContentCase& row = GetParam();
    // Wide enough that no paragraph is broken or hyphenated.
    std::string text = plain(rendered(row.page, "C.UTF-8", 1000));
    std::vector<std::string> lines = lines_of(text, "\n");
    // A heading stands alone at the left margin, so it equals a whole line. A mention within an
    // indented paragraph does not match, and the set gives a count of 0 or 1 however often a line
    // occurs.
    std::set<std::string> headings(lines.begin(), lines.end());
    for (const char* section :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "MESSAGES", "DIAGNOSTICS", "EXIT STATUS", "FILES", "EXAMPLES",
          "NOTES", "SEE ALSO"})
        EXPECT_EQ(headings.count(section), 1u) << row.page << " has no section " << section;
    // Page and message go through the same squeezing, so line ends, indents and double blanks in
    // either make no difference. A message is not passed through plain, so it must be typed with
    // ASCII dashes and quotes.
    std::string joined = one_blank_each(text);
    for (const std::string& message : row.texts)
        EXPECT_NE(joined.find(one_blank_each(message)), std::string::npos) << row.page << " does not show: " << message;
}

// The blank at the end is dropped by one_blank_each before the search, so it plays no part in the
// comparison.
const std::string overwrite_warning = "WARNING: Output file already exists. ";
// Each page's synopsis and options, and its standard-error lines.
const std::string yes_option = "[--yes]";
const std::string stderr_lines = "writes at least one line NAME: subject: reason on standard error.";
// 130 is 128 plus 2, the number of SIGINT, as shells report a program ended by a signal.
const std::string ctrl_c = "the signal SIGINT, which the shell shows as 130";
const std::string overwrite_question = "Overwrite? [Y]es, [N]o: ";
// The standard-error lines that every program writes alike, after its
// name; and how they end.
const std::string line_ends = "The lines end with LF on Linux and with CR LF on Windows";
// This and the other constants that open with a colon follow the name of a program: "DATA2SRC" +
// same_file gives "DATA2SRC: source and destination: one file named twice".
const std::string unknown_option = ": option: unknown option; --yes, --help and --version are known";
const std::string no_answer = ": exists, and standard input ended before an answer; left as it was (--yes replaces it)";
const std::string same_file = ": source and destination: one file named twice";
const std::string not_an_include_command =
    ": command: not an include command (-ab, -aw, -ad, -pb, -pw or -pd, in lower case)";
// The lines that name a newcomer's slip, after the program's name.
const std::string blank_split = ": \"word\": a blank splits it into k parameters, as names hold no blanks here (n parameters given, ";
// Ends within the parenthesis, as blank_split does, because the count differs by program: the
// table adds "3 expected)" for DATA2SRC and "8 expected)" for WAVETAB.
const std::string option_among = ": option: taken as a parameter; options come before the parameters (n parameters given, ";
const std::string only_alone = "option is an option only when given alone";
const std::string help_failed = ": standard output: reason (writing the help text)";
const std::string version_failed = ": standard output: reason (writing the version)";
const std::string written_warning = ": warning: written as a file of that name; hint";
const std::string dash_posix = "- is a file name to these programs: standard input is /dev/stdin, standard output /dev/stdout";
const std::string dash_windows = "standard input and output are CON";
const std::string option_rule = "options come before the parameters";
// Opens with a blank because a value comes before it, as in "entry k: the table value x is beyond
// 32 bits". The limits are those of a signed 32-bit integer.
const std::string beyond_32_bits = " is beyond 32 bits (-2147483648 to 2147483647)";
const std::string beyond_the_largest_real = " is beyond the largest real, 1.701411835e+38";
// A run whose memory cannot be had, in every program.
const std::string run_memory_report = "Runtime error 203 at 0001:0001.";
const std::string not_enough_memory = ": not enough memory: the run could not get the memory it needs";

// wavestep.1 has no row, being a link to wavetab.1; the memory message of WAVESTEP is looked for
// in the row of wavetab.1. A message whose wording changes in a program has to change in its page
// and here.
INSTANTIATE_TEST_SUITE_P(
    EachPage, ManualPageContents,
    ::testing::Values(
        ContentCase{"data2src.1",
                    {yes_option, stderr_lines, ctrl_c, "ERROR: Invalid command.", "ERROR: Source and destination files must be different.",
                     "ERROR: File not found.", overwrite_warning, overwrite_question, "ERROR: Operation cancelled.",
                     line_ends, "DATA2SRC: n parameters given, 3 expected (see data2src --help)",
                     "DATA2SRC" + unknown_option + " (see data2src --help)", "DATA2SRC" + not_an_include_command,
                     "DATA2SRC" + same_file, "DATA2SRC: source: reason", "access denied (a directory)",
                     "DATA2SRC: destination" + no_answer, "DATA2SRC: file: reason",
                     "DATA2SRC" + blank_split + "3 expected)", "DATA2SRC" + option_among + "3 expected)", only_alone,
                     "DATA2SRC" + help_failed, "DATA2SRC" + version_failed, "DATA2SRC: destination" + written_warning,
                     dash_posix, dash_windows, option_rule, "man data2src", "DATA2SRC.TXT",
                     run_memory_report,
                     "DATA2SRC" + not_enough_memory}},
        ContentCase{"wavetab.1",
                    {yes_option, stderr_lines, ctrl_c, overwrite_warning, overwrite_question, "ERROR: Operation cancelled.",
                     "Runtime error NNN at 0003:SSSS.", line_ends,
                     "WAVETAB: n parameters given, 8 expected (see wavetab --help)",
                     "WAVETAB" + unknown_option + " (see wavetab --help)", "WAVETAB" + not_an_include_command,
                     "WAVETAB: text: not an integer (parameter 3, the number of entries)",
                     "WAVETAB: text: not a real number within the range of a real (parameter n, the name)",
                     "WAVETAB: output-file" + no_answer, "WAVETAB: output-file: reason",
                     "the amplitude, (maximum - minimum) / 2," + beyond_the_largest_real,
                     "the centre, (maximum + minimum) / 2," + beyond_the_largest_real,
                     "number of entries 0: division by zero (in the angle step)",
                     "the angle step, (end angle - start angle) / entries," + beyond_the_largest_real,
                     "entry k: the sine value" + beyond_the_largest_real, "entry k: minimum difference 0: division by zero",
                     "entry k: value / minimum difference" + beyond_the_largest_real,
                     "entry k: value / minimum difference = x" + beyond_32_bits,
                     "entry k: the table value" + beyond_the_largest_real, "entry k: the table value x" + beyond_32_bits,
                     "entry k: the next angle" + beyond_the_largest_real,
                     "WAVETAB: output-file: warning: values smallest..largest written; element holds range",
                     "a byte holds -128..255", "a word holds -32768..65535",
                     "WAVETAB" + blank_split + "8 expected)", "WAVETAB" + option_among + "8 expected)", only_alone,
                     "WAVETAB" + help_failed, "WAVETAB" + version_failed, "WAVETAB: output-file" + written_warning,
                     dash_posix, dash_windows, option_rule, "man wavetab", "WAVETAB.TXT",
                     run_memory_report,
                     "WAVETAB" + not_enough_memory, "WAVESTEP" + not_enough_memory}},
        ContentCase{"huedump.1",
                    {yes_option, stderr_lines, ctrl_c, "Only pictures of 1, 2, 4 or 8 bit planes can be read",
                     "ppmtoilbm -fixplanes 4 title.ppm > title.lbm", "picture is not an LBM file.", "Can't find picture",
                     "Cannot extract a palette of that size from file", "Extracting palette from file to palette-file",
                     "Runtime error NNN at 0005:SSSS.", "huedump '*.lbm' 0 16", line_ends,
                     "HUEDUMP: n parameters given, 3 expected (see huedump --help)",
                     "HUEDUMP" + unknown_option + " (see huedump --help)",
                     "HUEDUMP: text: not an integer (parameter 2, the first color)",
                     "HUEDUMP: text: not an integer (parameter 3, the number of colors)",
                     "HUEDUMP: picture: not a picture name (the extension must be .LBM or .BBM)",
                     "HUEDUMP: picture: no file matches", "HUEDUMP: picture: no such directory",
                     "HUEDUMP: file: n bit planes; only pictures of 1, 2, 4 or 8 bit planes can be read",
                     "HUEDUMP: file: count colours from colour first asked; n bit planes hold colours",
                     "HUEDUMP: file: count colours from colour first asked; 1 bit plane holds 2",
                     "HUEDUMP: file: no LBM or BBM picture (it does not begin with an IFF FORM of type ILBM or PBM)",
                     "HUEDUMP: file: no colour map (CMAP chunk) in the picture",
                     "HUEDUMP: file: count colours from colour first asked; the colour map holds colours",
                     "HUEDUMP: file: reason (step)", "the file ends too soon", "writing a message", "opening the picture",
                     "reading the number of bit planes", "closing the picture", "reading the colours of the colour map",
                     "creating the palette file", "writing the palette file", "closing the palette file",
                     "reading the size of the picture", "reading the chunks of the picture",
                     "HUEDUMP" + blank_split + "3 expected)", "HUEDUMP" + option_among + "3 expected)", only_alone,
                     "HUEDUMP" + help_failed, "HUEDUMP" + version_failed, option_rule, "man huedump", "HUEDUMP.TXT",
                     run_memory_report,
                     "HUEDUMP" + not_enough_memory}},
        ContentCase{"tuneconv.1",
                    {yes_option, stderr_lines, ctrl_c, "ERROR: Source and destination files must be different.", "ERROR: Could not open source file.",
                     "WARNING: Source file is too big.", overwrite_warning, overwrite_question, "Operation cancelled.",
                     "WARNING: Channels above 9 are left out.", "Runtime error 203 at 0004:0001.",
                     "Runtime error 203 at 0004:0004.", line_ends,
                     "TUNECONV: n parameters given, 2 expected (see tuneconv --help)",
                     "TUNECONV" + unknown_option + " (see tuneconv --help)", "TUNECONV" + same_file,
                     "TUNECONV: source: reason", "access denied (a directory)", "TUNECONV: destination" + no_answer,
                     "TUNECONV: source: warning: not an S3M song (no SCRM at offset 44); converted as one all the same",
                     "TUNECONV: file: reason", "TUNECONV: not enough memory: the image of the song needs 65520 bytes",
                     "TUNECONV: not enough memory: the image of the tune file needs size bytes",
                     "TUNECONV" + blank_split + "2 expected)", "TUNECONV" + option_among + "2 expected)", only_alone,
                     "TUNECONV" + help_failed, "TUNECONV" + version_failed, "TUNECONV: destination" + written_warning,
                     dash_posix, dash_windows, option_rule, "man tuneconv", "TUNECONV.TXT",
                     run_memory_report,
                     "TUNECONV" + not_enough_memory}}),
    [](const ::testing::TestParamInfo<ContentCase>& info) {
        // "data2src.1" gives "data2src"; the dot has to go, as test names may not hold one.
        return info.param.page.substr(0, info.param.page.find('.'));
    });

// Page and program are separate fields because wavetab.1 documents two programs, each with a usage
// text of its own.
struct UsageCase {
    std::string page;
    std::string program;
};

void PrintTo(const UsageCase& row, std::ostream* out) { *out << row.program << " in " << row.page; }

class ManualPageUsage : public ::testing::TestWithParam<UsageCase> {};

// What the program shows on a UTF-8 terminal when it is started without
// parameters must stand in its page line for line, in one block.
TEST_P(ManualPageUsage, ShowsTheUsageTextAsTheProgramPrintsIt) {
    const UsageCase& row = GetParam();
    auto program = installed_suite::built_program(row.program);
    // Must come before *program below, since reading an empty optional is undefined.
    ASSERT_TRUE(program) << row.program << " is not among the programs built";
    ASSERT_TRUE(installed_suite::tool_present(MAN_EXECUTABLE, "man-db"));
    tool_test::ScratchDir dir;
    // Started in an empty scratch directory with the locale set both ways, so the language
    // settings of the person running the tests do not change the text.
    auto run = tool_test::run_on_terminal(*program, {}, dir.path(), {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
    ASSERT_EQ(run.status, 1) << "the usage text is a refusal";
    // The terminal shows standard error too: its line comes last.
    const std::string error_line = row.program + ": 0 parameters given";
    // Searched from the end, as the line wanted is the last one. What stands before it is the
    // usage text; without it there would be no telling where that text stops.
    const std::size_t error_at = run.output.rfind(error_line);
    ASSERT_NE(error_at, std::string::npos) << tool_test::escaped(run.output);
    // Split at CR LF, the line end in what the terminal shows, whereas the output of man below is
    // split at LF.
    std::vector<std::string> usage = lines_of(run.output.substr(0, error_at), "\r\n");
    // Makes usage[0] valid for the search below, and keeps a nearly empty text from matching the
    // page by chance.
    ASSERT_GE(usage.size(), 5u) << tool_test::escaped(run.output);

    // 200 columns leave room for the usage lines with their indent, so that man does not break
    // them.
    std::vector<std::string> page = lines_of(plain(rendered(row.page, "C.UTF-8", 200)), "\n");
    std::size_t at = 0;
    std::string indent;
    // Looks for the first page line that equals the first usage line once its leading blanks are
    // taken off. Those blanks are the indent man gives the block, and the lines after it are
    // expected to have the same. With seven blanks before the first line, seven are put before
    // each later line that is not empty.
    for (; at < page.size(); ++at) {
        std::size_t text = page[at].find_first_not_of(' ');
        if (text != std::string::npos && page[at].substr(text) == usage[0]) {
            indent = page[at].substr(0, text);
            break;
        }
    }
    // at equals the size of the page when the loop found nothing; going on would compare lines
    // past its end.
    ASSERT_LT(at, page.size()) << row.page << " does not show the first usage line: " << usage[0];
    for (std::size_t k = 0; k < usage.size(); ++k) {
        // man writes an empty line without indent, so an empty usage line is expected as an empty
        // string and not as blanks.
        std::string expected = usage[k].empty() ? "" : indent + usage[k];
        // Checked for each line before page[at + k] is read, as the page may end sooner than the
        // usage text.
        ASSERT_LT(at + k, page.size()) << row.page << " ends within the usage text";
        // EXPECT, so that one run lists every line that differs; the number shown counts from 1.
        EXPECT_EQ(page[at + k], expected) << row.page << ", usage line " << k + 1;
    }
}

// Named by program and not by page: wavetab.1 occurs twice, and GoogleTest does not accept two
// tests of one name.
INSTANTIATE_TEST_SUITE_P(EachProgram, ManualPageUsage,
                         ::testing::Values(UsageCase{"data2src.1", "DATA2SRC"}, UsageCase{"wavetab.1", "WAVETAB"},
                                           UsageCase{"wavetab.1", "WAVESTEP"}, UsageCase{"huedump.1", "HUEDUMP"},
                                           UsageCase{"tuneconv.1", "TUNECONV"}),
                         [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.program; });

}  // namespace
