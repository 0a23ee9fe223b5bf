// WAVETAB and WAVESTEP as a user runs them: the usage text and its
// diagram, the tables they write, the overwrite confirmation, and the
// run-time error report for a broken limit of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/sine/usage_text.hpp"
#include "tests/support/tool_test.hpp"

namespace {

using tool_test::ToolCase;

// The usage text is held by reference, so the vector bound here must outlive the Program.
struct Program {
    std::string name;
    std::string path;
    const std::vector<std::string>& usage;
};

// The lower-case name of a program, as its lines on standard error point to
// its --help.
std::string lower_case(std::string name) {
    // The step through unsigned char is needed because std::tolower is undefined for a negative
    // char other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

const Program wavetab{"WAVETAB", WAVETAB, sine_test::wavetab_usage};
const Program wavestep{"WAVESTEP", WAVESTEP, sine_test::wavestep_usage};
// The list holds pointers so that a test can ask which program it is on by address, as the checks
// against &wavestep and &wavetab do. A copy of a Program would fail those comparisons.
const Program* const programs[] = {&wavetab, &wavestep};

// Lines end at CR LF only. A lone LF stays inside its line, and text after the last CR LF is
// dropped: "a\r\nb" gives just "a".
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(Usage, IsTheProgramsOwnTextInCodePage437) {
    for (const Program* program : programs) {
        tool_test::ScratchDir dir;
        // The fields of a ToolCase are its name, the arguments, standard input, then the expected
        // standard output, status and standard error. The error line starts with the program's
        // name in capitals but points to --help in lower case.
        ToolCase row{program->name + " without parameters", {}, "", sine_test::program_bytes(program->usage), 1,
                     program->name + ": 0 parameters given, 8 expected (see " + lower_case(program->name) + " --help)\n"};
        EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(program->path, row, dir.path())));
    }
}

// The diagram built from its rule: every bar and corner under the middle of
// its placeholder, each name followed by a line up to its corner.
std::vector<std::string> diagram_by_rule(const std::string& name) {
    const std::vector<std::string> labels = {"command", "output file",        "# of entries", "minimum",
                                             "maximum", "minimum difference", "start angle",  "end angle"};
    std::vector<std::string> lines;
    std::string head = name;
    // Both kinds of placeholder take six characters with their leading blank, and the column
    // formula below relies on that fixed step.
    for (int k = 0; k < 8; ++k) head += k < 2 ? " <str>" : " <num>";
    lines.push_back(head);
    std::vector<std::size_t> columns;  // 0-based: the middle of each placeholder
    // For WAVETAB, 7 characters long, the first column is 7+1+0+2 = 10, the t of the first
    // "<str>", and the last is 7+1+42+2 = 52.
    for (std::size_t k = 0; k < 8; ++k) columns.push_back(name.size() + 1 + 6 * k + 2);
    // The line ends at the last bar, with no blanks after it.
    std::string bars(columns.back() + 1, ' ');
    for (std::size_t column : columns) bars[column] = '\xB3';
    lines.push_back(bars);
    for (std::size_t k = 0; k < 8; ++k) {
        // Each label line starts as a copy of the bars, so the bars right of its corner remain,
        // while the label and its line cover those to the left. The label must end before its
        // corner: " command" takes 8 characters, so a program name needs at least 5 letters for
        // this rule to work.
        std::string line = bars;
        std::string named = " " + labels[k];
        line.replace(0, named.size(), named);
        for (std::size_t c = named.size(); c < columns[k]; ++c) line[c] = '\xC4';
        line[columns[k]] = '\xD9';
        lines.push_back(line);
    }
    return lines;
}

TEST(Usage, DrawsItsDiagramByTheColumnRule) {
    for (const Program* program : programs) {
        tool_test::ScratchDir dir;
        // This row serves just to start the tool without parameters. Its expected fields stay
        // empty because the output is taken apart below and not compared with the row.
        ToolCase row{program->name, {}, "", "", 0};
        std::vector<std::string> lines = split_lines(tool_test::run_tool(program->path, row, dir.path()).output);
        // This has to stop the test, since the loop below reads up to index 12. The diagram begins
        // at index 3, the fourth line, and takes ten lines: the head, the bars and eight labels.
        ASSERT_EQ(lines.size(), 20u) << program->name;
        std::vector<std::string> expected = diagram_by_rule(program->name);
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(tool_test::escaped(lines[3 + i]), tool_test::escaped(expected[i]))
                << program->name << " line " << 4 + i;
        // Eight placeholders of six characters make 48. The bar line is two shorter, because the
        // last bar stands under the middle of "<num>" with "m>" still to its right.
        EXPECT_EQ(lines[3].size(), program->name.size() + 48);
        EXPECT_EQ(lines[4].size(), program->name.size() + 46);
    }
}

struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string error;  // the line on standard error after "NAME: "; {name} is the program's lower-case name
};

std::string with_name(std::string text, const std::string& program_name) {
    // The 6 is the length of "{name}". Just the first one is replaced, and a text without it comes
    // back unchanged, so rows that do not point to --help can pass through here too.
    if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, lower_case(program_name));
    return text;
}

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stand beside the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const UsageCase& row, std::ostream* out) { *out << row.name; }

class UsageText : public ::testing::TestWithParam<UsageCase> {};

// Any fault, or any mix of faults: the usage text alone, no file, the
// status of a refusal, and the first fault on standard error.
TEST_P(UsageText, IsAllThatHappens) {
    for (const Program* program : programs) {
        // Each program gets a directory of its own, so the emptiness check below speaks for this
        // run alone.
        tool_test::ScratchDir dir;
        ToolCase row{GetParam().name + " (" + program->name + ")", GetParam().args, "",
                     sine_test::program_bytes(program->usage), 1,
                     program->name + ": " + with_name(GetParam().error, program->name) + "\n"};
        EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(program->path, row, dir.path())));
        // The output file must not be created before the parameters have all been checked, or a
        // refused run would leave an empty t.inc behind.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << row.name << ": a file was made";
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores. The last row has several faults, and the command is reported because it comes
// first. 2147483648 is one more than a signed 32-bit integer holds, and 1e39 lies above the
// largest real, about 1.7e38. An option in a parameter's place gets an extra hint that options
// come first.
INSTANTIATE_TEST_SUITE_P(
    Faults, UsageText,
    ::testing::Values(
        UsageCase{"seven_parameters", {"-ab", "t.inc", "8", "0", "255", "1", "0"},
                  "7 parameters given, 8 expected (see {name} --help)"},
        UsageCase{"nine_parameters", {"-ab", "t.inc", "8", "0", "255", "1", "0", "360", "1"},
                  "9 parameters given, 8 expected (see {name} --help)"},
        // The Windows programs are started with the arguments joined by one
        // blank, unquoted: there the name arrives as two words.
        UsageCase{"name_with_a_blank_is_two_parameters", {"-ab", "my t.inc", "8", "0", "255", "1", "0", "360"},
                  tool_test::host_under_test == tool_test::Host::windows
                      ? "9 parameters given, 8 expected (see {name} --help)"
                      : "\"my t.inc\": a blank splits it into 2 parameters, as names hold no blanks here (9 parameters "
                        "given, 8 expected)"},
        UsageCase{"an_option_after_the_parameters", {"-ab", "t.inc", "8", "0", "255", "1", "0", "360", "--yes"},
                  "--yes: taken as a parameter; options come before the parameters (9 parameters given, 8 expected)"},
        UsageCase{"an_option_in_a_number_place", {"-ab", "t.inc", "--yes", "0", "255", "1", "0", "360"},
                  "--yes: not an integer (parameter 3, the number of entries); options come before the parameters"},
        UsageCase{"command_in_capitals", {"-AB", "t.inc", "8", "0", "255", "1", "0", "360"}, "-AB: not an include command (-ab, -aw, -ad, -pb, -pw or -pd, in lower case)"},
        UsageCase{"command_with_a_character_more", {"-abx", "t.inc", "8", "0", "255", "1", "0", "360"}, "-abx: not an include command (-ab, -aw, -ad, -pb, -pw or -pd, in lower case)"},
        UsageCase{"command_without_dash", {"ab", "t.inc", "8", "0", "255", "1", "0", "360"}, "ab: not an include command (-ab, -aw, -ad, -pb, -pw or -pd, in lower case)"},
        UsageCase{"entry_count_with_point", {"-ab", "t.inc", "10.0", "0", "255", "1", "0", "360"}, "10.0: not an integer (parameter 3, the number of entries)"},
        UsageCase{"entry_count_with_exponent", {"-ab", "t.inc", "1e3", "0", "255", "1", "0", "360"}, "1e3: not an integer (parameter 3, the number of entries)"},
        UsageCase{"entry_count_beyond_32_bits", {"-ab", "t.inc", "2147483648", "0", "255", "1", "0", "360"}, "2147483648: not an integer (parameter 3, the number of entries)"},
        UsageCase{"minimum_with_decimal_comma", {"-ab", "t.inc", "8", "1,5", "255", "1", "0", "360"}, "1,5: not a real number within the range of a real (parameter 4, the minimum)"},
        UsageCase{"maximum_beyond_largest_real", {"-ab", "t.inc", "8", "0", "1e39", "1", "0", "360"}, "1e39: not a real number within the range of a real (parameter 5, the maximum)"},
        UsageCase{"difference_exponent_beyond_63", {"-ab", "t.inc", "8", "0", "255", "1e64", "0", "360"}, "1e64: not a real number within the range of a real (parameter 6, the minimum difference)"},
        UsageCase{"start_angle_with_exponent_letter_alone", {"-ab", "t.inc", "8", "0", "255", "1", "1e", "360"}, "1e: not a real number within the range of a real (parameter 7, the start angle)"},
        UsageCase{"end_angle_sign_alone", {"-ab", "t.inc", "8", "0", "255", "1", "0", "+"}, "+: not a real number within the range of a real (parameter 8, the end angle)"},
        UsageCase{"bad_minimum_good_end_angle", {"-ab", "t.inc", "8", "x", "255", "1", "0", "360"}, "x: not a real number within the range of a real (parameter 4, the minimum)"},
        UsageCase{"bad_command_and_bad_numbers", {"-AB", "t.inc", "8.", "1,5", "255", "1", "0", "--1"}, "-AB: not an include command (-ab, -aw, -ad, -pb, -pw or -pd, in lower case)"}),
    [](const auto& info) { return info.param.name; });

// The errors field is the whole line, program name and line end included, unlike the error fields
// of the other row types here, which get the name put in front by the test.
struct TableRun {
    std::string name;
    const Program* program;
    std::vector<std::string> args;  // the output file is t.inc
    std::string table;
    std::string errors = "";  // a warning on standard error
};

void PrintTo(const TableRun& row, std::ostream* out) { *out << row.name; }

class Tables : public ::testing::TestWithParam<TableRun> {};

// A run that succeeds prints nothing on standard output, and nothing on
// standard error but a warning of values its type does not hold; the file
// holds the table.
TEST_P(Tables, AreWrittenSilently) {
    const TableRun& run = GetParam();
    tool_test::ScratchDir dir;
    ToolCase row{run.name, run.args, "", "", 0, run.errors};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(run.program->path, row, dir.path())));
    // A missing file ends the test here, before the read. A table without entries must still leave
    // a file, as the row with the count -1 expects.
    ASSERT_TRUE(std::filesystem::exists(dir / "t.inc")) << run.name;
    EXPECT_EQ(tool_test::escaped(tool_test::read_file(dir / "t.inc")), tool_test::escaped(run.table)) << run.name;
}

// The angle step is the span divided by the count, 360/8 = 45 degrees. With 0 to 255 the centre
// and the amplitude are both 127.5, so the second entry is 127.5 + 127.5 x 0.7071 = 217.66,
// written as 218. Halves round away from zero: 127.5 gives 128 and -0.5 gives -1. A minimum
// difference of 4 rounds to multiples of 4, so 255/4 = 63.75 becomes 64 and 256 is written.
// WAVESTEP keeps the first value and then writes differences, such as 218-128 = 90. A line ends
// after eight entries; a shorter one gets no line end.
INSTANTIATE_TEST_SUITE_P(
    Runs, Tables,
    ::testing::Values(
        TableRun{"bytes_assembly",
                 &wavetab,
                 {"-ab", "t.inc", "8", "0", "255", "1", "0", "360"},
                 "\tdb\t 128, 218, 255, 218, 128,  37,   0,  37\r\n"},
        TableRun{"bytes_pascal",
                 &wavetab,
                 {"-pb", "t.inc", "8", "0", "255", "1", "0", "360"},
                 "   128, 218, 255, 218, 128,  37,   0,  37,\r\n"},
        TableRun{"differences",
                 &wavestep,
                 {"-ab", "t.inc", "8", "0", "255", "1", "0", "360"},
                 "\tdb\t 128,  90,  37, -37, -90, -91, -37,  37\r\n"},
        TableRun{"centre_half_below_zero",
                 &wavetab,
                 {"-ab", "t.inc", "4", "-128", "127", "1", "0", "360"},
                 "\tdb\t  -1, 127,  -1,-128"},
        TableRun{"minimum_difference_4",
                 &wavetab,
                 {"-ab", "t.inc", "8", "0", "255", "4", "0", "360"},
                 "\tdb\t 128, 216, 256, 216, 128,  36,   0,  36\r\n",
                 "WAVETAB: t.inc: warning: values 0..256 written; a byte holds -128..255\n"},
        // $10 entries, "." is 0 and 2E+2 is 200: sixteen entries of 100.
        TableRun{"hexadecimal_count_point_and_exponent",
                 &wavetab,
                 {"-aw", "t.inc", "$10", ".", "2E+2", "1", "0", "0"},
                 "\tdw\t   100,   100,   100,   100,   100,   100,   100,   100\r\n"
                 "\tdw\t   100,   100,   100,   100,   100,   100,   100,   100\r\n"},
        // +8 entries from 0 (-.) to 100 (1e$2) in steps of 5 (5.), 62.5 degrees apart (-0 to .5e3).
        TableRun{"signs_points_and_hexadecimal_exponent",
                 &wavetab,
                 {"-ab", "t.inc", "+8", "-.", "1e$2", "5.", "-0", ".5e3"},
                 "\tdb\t  50,  95,  90,  45,   5,  15,  65, 100\r\n"},
        TableRun{"tab_separates_parameters", &wavetab, {"-ab\tt.inc", "1", "0", "255", "1", "90", "90"}, "\tdb\t 255"},
        TableRun{
            "negative_count_with_difference_0", &wavestep, {"-pd", "t.inc", "-1", "0", "255", "0", "0", "360"}, ""}),
    [](const auto& info) { return info.param.name; });

// Standard output says nothing of it; standard error names the file.
TEST(OutputFile, IsNotWrittenWhereItsDirectoryIsMissing) {
    tool_test::ScratchDir dir;
    ToolCase row{"missing directory", {"-ab", "nowhere/t.inc", "8", "0", "255", "1", "0", "360"}, "", "", 3,
                 "WAVETAB: nowhere/t.inc: path not found\n"};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(WAVETAB, row, dir.path())));
    // The missing directory must not be made on the way either, so the scratch directory stays
    // empty.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

const std::string warning = "WARNING: Output file already exists. ";
// The question has no line end, and the typed answer is not echoed, so a repeated question follows
// directly on the first in the expected output.
const std::string question = "Overwrite? [Y]es, [N]o: ";
const std::string cancelled = "ERROR: Operation cancelled.\r\n";
const std::string old_contents = "old contents\r\n";
// This is WAVETAB's table for the arguments these tests share. WAVESTEP writes differences for the
// same arguments, so tests that run both programs swap the expectation.
const std::string new_table = "\tdb\t 128, 218, 255, 218, 128,  37,   0,  37\r\n";
const std::string no_answer =
    "t.inc: exists, and standard input ended before an answer; left as it was (--yes replaces it)";

// The rows hold for both programs: file is given as WAVETAB would leave it, and error comes
// without the program's name, which the test adds.
struct Answer {
    std::string name;
    std::string input;
    std::string output;
    std::string file;  // afterwards
    int status;        // 1 only when nobody answered
    std::string error = "";  // then the line on standard error after "NAME: "
};

void PrintTo(const Answer& row, std::ostream* out) { *out << row.name; }

class Confirmation : public ::testing::TestWithParam<Answer> {};

TEST_P(Confirmation, GuardsAnExistingFile) {
    const Answer& answer = GetParam();
    for (const Program* program : programs) {
        tool_test::ScratchDir dir;
        // The old file is laid down again for each program, so that the question is asked in both
        // runs.
        tool_test::write_file(dir / "t.inc", old_contents);
        ToolCase row{answer.name + " (" + program->name + ")",
                     {"-ab", "t.inc", "8", "0", "255", "1", "0", "360"},
                     answer.input,
                     answer.output,
                     answer.status,
                     answer.error.empty() ? "" : program->name + ": " + answer.error + "\n"};
        EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(program->path, row, dir.path())));
        std::string expected = answer.file;
        // A row that expects anything but the old contents expects a new table, which for WAVESTEP
        // is the list of differences: 128, then 218-128 = 90, 255-218 = 37 and so on.
        if (program == &wavestep && expected != old_contents)
            expected = "\tdb\t 128,  90,  37, -37, -90, -91, -37,  37\r\n";
        EXPECT_EQ(tool_test::escaped(tool_test::read_file(dir / "t.inc")), tool_test::escaped(expected)) << row.name;
    }
}

// One character decides per line and the rest of the line is thrown away: in "xY" the x asks again
// and the Y is not seen, then "yes" counts by its y. A leading blank is a character too, so " y"
// asks again. The warning appears once, the question after each answer that is neither y nor n.
// End of input prints the same cancel text as n, but ends with status 1 and a line on standard
// error, so a script can tell the two apart.
INSTANTIATE_TEST_SUITE_P(
    Answers, Confirmation,
    ::testing::Values(Answer{"no_keeps_the_file", "n\r\n", warning + question + cancelled, old_contents, 0},
                      Answer{"yes_replaces_it", "y\n", warning + question, new_table, 0},
                      Answer{"empty_line_asks_again", "\r\nY\r\n", warning + question + question, new_table, 0},
                      Answer{"blank_before_y_asks_again", " y\nN\n", warning + question + question + cancelled,
                             old_contents, 0},
                      Answer{"only_the_first_character_counts", "xY\nyes\n", warning + question + question, new_table,
                             0},
                      Answer{"end_of_input_refuses", "", warning + question + cancelled, old_contents, 1, no_answer}),
    [](const auto& info) { return info.param.name; });

// Every way a run of either program ends, with the status a script or a
// build sees; standard error is used only for a failure the messages are
// silent on.
TEST(Status, EachWayARunEndsGivesItsStatus) {
    for (const Program* program : programs) {
        const std::string usage = sine_test::program_bytes(program->usage);
        // The question depends on whether the output exists, so the scenes with /dev/full, a
        // device that is already there, expect it without any file being set up.
        const std::string asked = warning + question;
        const std::string table = program == &wavetab ? new_table : "\tdb\t 128,  90,  37, -37, -90, -91, -37,  37\r\n";
        // The scenes differ mostly in the output name, so the other seven arguments are fixed here
        // to those that give the table above.
        auto args = [](const std::string& output) {
            return std::vector<std::string>{"-ab", output, "8", "0", "255", "1", "0", "360"};
        };
        auto named = [&](const std::string& text) { return program->name + ": " + text + "\n"; };
        // The list is taken by value, so the insertion leaves the caller's alone. --yes goes to
        // the front because behind the first parameter it would count as a parameter itself.
        auto with_yes = [](std::vector<std::string> args) {
            args.insert(args.begin(), "--yes");
            return args;
        };
        auto old_file = [](const std::filesystem::path& dir) { tool_test::write_file(dir / "t.inc", old_contents); };
        // The contents are written before the write permission is taken away; in the other order
        // the file could not be filled. 0444 is octal, read permission for everyone.
        auto read_only_file = [&](const std::filesystem::path& dir) {
            old_file(dir);
            std::filesystem::permissions(dir / "t.inc", std::filesystem::perms(0444));
        };
        // A directory bearing the output's name exists but cannot be written as a file, and the
        // scene that uses it expects status 5 without a question.
        auto output_directory = [](const std::filesystem::path& dir) { std::filesystem::create_directory(dir / "t.inc"); };
        auto nothing = [](const std::filesystem::path&) {};
        // A scene is the run, the preparation of its directory and the files the run makes or
        // changes; the scene with N at the question starts with t.inc and lists none. The statuses
        // fall into groups: 0 for a finished run, and also for N; 1 for a refusal or no answer; 3
        // for a path not found; 5 for denied access; 101 for a failed write; 200 for the division
        // by zero. A trailing separator counts as a path not found even when the name before it is
        // a file.
        tool_test::run_scenes(
            program->path,
            {
                {{program->name + ": written, 0", args("t.inc"), "", "", 0, ""}, nothing, {{"t.inc", table}}},
                {{"replaced after y: 0", args("t.inc"), "y\n", asked, 0, ""}, old_file, {{"t.inc", table}}},
                {{"N at the question: 0", args("t.inc"), "N\n", asked + cancelled, 0, ""}, old_file, {}},
                {{"exactly --help: the usage text and the options, 0", {"--help"}, "", usage + tool_test::help_lines(program->name),
                  0, ""},
                 nothing,
                 {}},
                {{"--help and more: the usage text, 1", {"--help", "-ab"}, "", usage, 1,
                  named("--help: taken as a parameter; --help is an option only when given alone (2 parameters given, 8 "
                        "expected)")},
                 nothing,
                 {}},
                {{"--version: the name and the version, 0", {"--version"}, "",
                  program->name + " " + SUITE_VERSION + "\r\n", 0, ""},
                 nothing,
                 {}},
                {{"the usage text: 1", {}, "", usage, 1,
                  named("0 parameters given, 8 expected (see " + lower_case(program->name) + " --help)")},
                 nothing,
                 {}},
                {{"end of input at the question: 1", args("t.inc"), "", asked + cancelled, 1, named(no_answer)},
                 old_file,
                 {}},
                {{"a missing directory: 3", args("gen/t.inc"), "", "", 3, named("gen/t.inc: path not found")},
                 nothing,
                 {}},
                {{"a read-only file after y: 5", args("t.inc"), "y\n", asked, 5, named("t.inc: access denied")},
                 read_only_file,
                 {}},
                {{"a directory as the output: 5", args("t.inc"), "", "", 5, named("t.inc: access denied")},
                 output_directory,
                 {}},
                // A trailing separator names a directory, which is not there.
                {{"a trailing backslash after a file's name: not asked, 3", args("t.inc\\"), "y\n", "", 3,
                  named("t.inc\\: path not found")},
                 old_file,
                 {}},
                {{"a trailing / after a name that does not exist: 3", args("new.inc/"), "", "", 3,
                  named("new.inc/: path not found")},
                 nothing,
                 {}},
                {{"a full device after y: 101", args("/dev/full"), "y\n", asked, 101,
                  named("/dev/full: disk write error")},
                 nothing,
                 {}},
                {{"the run-time error report keeps its number", {"-ab", "t.inc", "0", "0", "255", "1", "0", "360"}, "",
                  "Runtime error 200 at 0003:0004.\r\n", 200,
                  named("number of entries 0: division by zero (in the angle step)")},
                 nothing,
                 {{"t.inc", ""}}},
                {{"values a byte does not hold on a full device: its failure, no warning, 101",
                  {"-ab", "/dev/full", "256", "0", "320", "1", "0", "360"}, "y\n", asked, 101,
                  named("/dev/full: disk write error")},
                 nothing,
                 {}},
                {{"--yes replaces the file without the question: 0", with_yes(args("t.inc")), "", "", 0, ""},
                 old_file,
                 {{"t.inc", table}}},
                {{"--yes and a read-only file: 5", with_yes(args("t.inc")), "", "", 5, named("t.inc: access denied")},
                 read_only_file,
                 {}},
                // A file named as the console elsewhere, or as an option, is
                // written as DOS wrote it; standard error says so.
                {{"- as the output: the file - is written, 0", args("-"), "", "", 0,
                  named("-: warning: written as a file of that name; " + tool_test::dash_hint())},
                 nothing,
                 {{"-", table}}},
                {{"--yes as the output: the file --yes is written, 0", args("--yes"), "", "", 0,
                  named("--yes: warning: written as a file of that name; options come before the parameters")},
                 nothing,
                 {{"--yes", table}}},
                {{"a misspelt --yse: the usage text, 1", {"--yse", "-ab", "t.inc"}, "", usage, 1,
                  named("--yse: unknown option; --yes, --help and --version are known (see " +
                        lower_case(program->name) + " --help)")},
                 old_file,
                 {}},
            });
    }
}

// The report goes to standard output and the reason to standard error, and a test row needs both.
// The file field is the exact text, down to a line left unfinished by the failure.
struct Failure {
    std::string name;
    const Program* program;
    std::vector<std::string> args;  // the output file is t.inc
    std::string report;
    int status;
    std::string file;  // what the entries before the failure left
    std::string why;   // the line on standard error after "NAME: "
};

void PrintTo(const Failure& row, std::ostream* out) { *out << row.name; }

class RuntimeError : public ::testing::TestWithParam<Failure> {};

TEST_P(RuntimeError, EndsTheRunAfterTheTextWrittenBeforeIt) {
    const Failure& failure = GetParam();
    tool_test::ScratchDir dir;
    ToolCase row{failure.name, failure.args, "", failure.report, failure.status,
                 failure.program->name + ": " + failure.why + "\n"};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(failure.program->path, row, dir.path())));
    // The output file is made before the calculation starts, so it must exist, though empty, even
    // when the failure comes before the first entry.
    ASSERT_TRUE(std::filesystem::exists(dir / "t.inc")) << failure.name;
    EXPECT_EQ(tool_test::escaped(tool_test::read_file(dir / "t.inc")), tool_test::escaped(failure.file))
        << failure.name;
}

// The address in the report tells the failing step. At 0062 the value is divided by the minimum
// difference: 4e9 x sin 45 degrees is 2828427125, too large for 32 bits, and the entry 0 before it
// is already in the file. At 0063 the steps are multiplied back: 3e9/1e9 = 3 fits, but 3 x 1e9
// does not. The amplitude row overflows at 1.7e38 + 1.7e38 = 3.4e38, before any entry. In the last
// row 1e38/.1 = 1e39 passes the largest real.
INSTANTIATE_TEST_SUITE_P(Limits, RuntimeError,
                         ::testing::Values(Failure{"no_entries",
                                                   &wavetab,
                                                   {"-ab", "t.inc", "0", "0", "255", "1", "0", "360"},
                                                   "Runtime error 200 at 0003:0004.\r\n",
                                                   200,
                                                   "",
                                                   "number of entries 0: division by zero (in the angle step)"},
                                           Failure{"minimum_difference_0",
                                                   &wavestep,
                                                   {"-ab", "t.inc", "5", "0", "255", "0", "0", "360"},
                                                   "Runtime error 200 at 0003:0062.\r\n",
                                                   200,
                                                   "",
                                                   "entry 1: minimum difference 0: division by zero"},
                                           Failure{"second_entry_beyond_32_bits",
                                                   &wavetab,
                                                   {"-ad", "t.inc", "8", "-4e9", "4e9", "1", "0", "360"},
                                                   "Runtime error 207 at 0003:0062.\r\n",
                                                   207,
                                                   "\tdd\t          0",
                                                   "entry 2: value / minimum difference = 2828427125 is beyond 32 bits (-2147483648 to 2147483647)"},
                                           Failure{"table_value_beyond_32_bits",
                                                   &wavestep,
                                                   {"-ad", "t.inc", "8", "3e9", "3e9", "1e9", "0", "360"},
                                                   "Runtime error 207 at 0003:0063.\r\n",
                                                   207,
                                                   "",
                                                   "entry 1: the table value 3000000000 is beyond 32 bits (-2147483648 to 2147483647)"},
                                           Failure{"amplitude_beyond_the_largest_real",
                                                   &wavetab,
                                                   {"-aw", "t.inc", "8", "-1.7e38", "1.7e38", "1", "0", "360"},
                                                   "Runtime error 205 at 0003:0002.\r\n",
                                                   205,
                                                   "",
                                                   "the amplitude, (maximum - minimum) / 2, is beyond the largest real, 1.701411835e+38"},
                                           Failure{"steps_beyond_the_largest_real",
                                                   &wavetab,
                                                   {"-aw", "t.inc", "8", "0", "1e38", ".1", "90", "90"},
                                                   "Runtime error 205 at 0003:0062.\r\n",
                                                   205,
                                                   "",
                                                   "entry 1: value / minimum difference is beyond the largest real, 1.701411835e+38"}),
                         [](const auto& info) { return info.param.name; });

TEST(RuntimeErrorReport, FollowsTheConfirmation) {
    tool_test::ScratchDir dir;
    tool_test::write_file(dir / "t.inc", old_contents);
    ToolCase row{"count 0 after yes",
                 {"-ab", "t.inc", "0", "0", "255", "1", "0", "360"},
                 "y\n",
                 warning + question + "Runtime error 200 at 0003:0004.\r\n",
                 200};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(WAVESTEP, row, dir.path())));
    // After y the file is emptied before the count is used, so the failure leaves neither the old
    // contents nor a new table.
    EXPECT_EQ(tool_test::read_file(dir / "t.inc"), "");
}

// More text than any buffer holds comes before the failure; all of it is in
// the file. Entry i is at (i - 1) x 0.09 degrees; the first entry whose
// value rounds to 2147484 steps of 1000 is beyond 32 bits.
TEST(RuntimeErrorReport, LeavesALongTableInFull) {
    const double step = 90.0 / 1000;
    const long double pi_l = 3.141592653589793238462643383279502884L;
    std::string expected;
    // The angle is summed step by step, not computed as index x step, so small rounding errors
    // build up in it; the check for halves below keeps them from deciding a digit.
    double angle = 0;
    int index = 0;
    // The loop has no condition of its own and relies on the break. The values climb towards 2.2e9
    // at 90 degrees and pass the 32-bit limit near 77.5 degrees, after some 860 entries.
    for (;; ++index, angle += step) {
        // The minimum and maximum are -2.2e9 and 2.2e9, so the centre is 0 and the value is the
        // amplitude times the sine.
        long double v = 2.2e9L * std::sin(angle / 180.0L * pi_l);
        long double steps = v / 1000;
        // Close to a half, the tool's arithmetic and this one could round to different sides. New
        // arguments that come too near fail here with the entry's number, and not later as a
        // puzzling difference in the table.
        ASSERT_GT(std::fabs(steps - std::floor(steps) - 0.5L), 1e-6L) << "entry " << index + 1 << " is too near a half";
        long long q = std::llround(steps);
        // The product is formed in long long, so it cannot wrap: 2147483 steps give 2147483000,
        // which still fits, and 2147484 give 2147484000, which ends the table.
        if (q * 1000 > 2147483647LL) break;
        char field[32];
        std::snprintf(field, sizeof field, "%11lld", q * 1000);
        // The comma belongs to the entry after it, so the entry that fails leaves no comma behind.
        // Index 0 of each eight opens a line and index 7 closes it.
        expected += (index % 8 == 0 ? "\tdd\t" : ",") + std::string(field) + (index % 8 == 7 ? "\r\n" : "");
    }
    // A table of 8192 bytes or less would not show that full buffers and the last partial one both
    // reach the file, so changed arguments that shorten it stop the test.
    ASSERT_GT(expected.size(), 8192u);

    tool_test::ScratchDir dir;
    ToolCase row{"long table",
                 {"-ad", "t.inc", "1000", "-2.2e9", "2.2e9", "1000", "0", "90"},
                 "",
                 "Runtime error 207 at 0003:0063.\r\n",
                 207};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(WAVETAB, row, dir.path())));
    std::string written = tool_test::read_file(dir / "t.inc");
    EXPECT_EQ(written.size(), expected.size());
    // The texts are compared as a plain condition, so a failure prints the place of the first
    // difference and not two tables of several thousand characters. The mismatch call takes both
    // ends and is therefore sound for texts of unequal length.
    EXPECT_TRUE(written == expected)
        << "the table differs from byte "
        << std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first - written.begin();
}

}  // namespace
