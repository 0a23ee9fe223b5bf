// End-to-end tests of TUNECONV: the built program runs in a scratch
// directory; standard output, the exit status and every file in the
// directory are compared byte for byte with what a user must see.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tool_test.hpp"
#include "tests/tune/expected_tune.hpp"
#include "tests/tune/s3m_builder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tune_test;
using tool_test::Files;
using tool_test::ScratchDir;
using tool_test::ToolCase;

// Runs the converter as its own process and checks what a user sees of it. A scene row joins a
// command line and its input, the expected output, status and error text, a setup function that
// fills the scratch directory, and the files that must differ from the setup afterwards. Songs
// come from build_s3m, while the expected tune files are spelled out with TuneBytes and cell.
// Tests of streams, signals, memory limits and mounts drive the process step by step instead. The
// constants are initialised from top to bottom, so each must stand below those it is built from.
const std::string program = TUNECONV;

const std::string usage_text =
    "TUNECONV converter by Kip/xeVol.\r\n"
    "This program converts an AdLib S3M song to XAT (Xevol Adlib Tune) format.\r\n"
    "\r\n"
    "Parameters: TUNECONV.EXE <source> <destination>\r\n"
    "Maximum length of source file is 65520 bytes. (Sorry for this...)\r\n"
    "\r\n";
const std::string same_file = "ERROR: Source and destination files must be different.\r\n";
const std::string cannot_open = "ERROR: Could not open source file.\r\n";
const std::string too_big = "WARNING: Source file is too big.\r\n";
const std::string asked = "WARNING: Output file already exists. Overwrite? [Y]es, [N]o: ";
const std::string question = "Overwrite? [Y]es, [N]o: ";
const std::string cancelled = "Operation cancelled.\r\n";
const std::string left_out = "WARNING: Channels above 9 are left out.\r\n";
// Lines on standard error.
const std::string no_answer =
    "TUNECONV: song.xat: exists, and standard input ended before an answer; left as it was (--yes replaces it)\n";
// After the source's name, for a source that is no S3M song.
const std::string not_a_song = ": warning: not an S3M song (no SCRM at offset 44); converted as one all the same\n";

// Not a tune file, so a destination left alone cannot be taken for a converted one.
const std::string old_tune = "old tune file";

// song.s3m: one pattern whose row 0 gives channel 0 the volume 2Ah.
const std::string small_song =
    build_s3m(Song{"Tiny", 64, 6, 125, {0, 255}, {}, {Pattern{{Row{0, {{0, {}, 0x2A, {}}}}}, {}}}, {}}).bytes;
// Its tune file: the order entry 0 at 64, no instruments, one pattern of
// one channel at 336.
const std::string small_tune =
    TuneBytes({"Tiny", 1, 1, 0, 1}, 336 + 320, 336).at(336, cell(-1, -1, 0x2A, -1, -1)).bytes();

// wide.s3m: row 0 gives channel 10 a volume, then channel 0 the volume 2.
const std::string wide_song =
    build_s3m(Song{"Wide", 64, 6, 125, {0, 255}, {}, {Pattern{{Row{0, {{10, {}, 1, {}}, {0, {}, 2, {}}}}}, {}}}, {}})
        .bytes;
// Channel 10 leaves no trace: the header says one channel, and the grid is 64 rows of one 5-byte
// cell, 320 bytes from offset 336. In cell, -1 stands for a field the song does not give.
const std::string wide_tune =
    TuneBytes({"Wide", 1, 1, 0, 1}, 336 + 320, 336).at(336, cell(-1, -1, 2, -1, -1)).bytes();

using tool_test::SceneRow;

void run_scenes(const std::vector<SceneRow>& rows) { tool_test::run_scenes(program, rows); }

void song_only(const fs::path& dir) { tool_test::write_file(dir / "song.s3m", small_song); }

void song_and_tune(const fs::path& dir) {
    song_only(dir);
    tool_test::write_file(dir / "song.xat", old_tune);
}

void read_only_song(const fs::path& dir) {
    song_only(dir);
    fs::permissions(dir / "song.s3m", fs::perms(0444));
}

void read_only_tune(const fs::path& dir) {
    song_and_tune(dir);
    fs::permissions(dir / "song.xat", fs::perms(0444));
}

void song_as_directory(const fs::path& dir) { fs::create_directory(dir / "song.s3m"); }

void tune_as_directory(const fs::path& dir) {
    song_only(dir);
    fs::create_directory(dir / "song.xat");
}

// The target is relative and is looked up from the link's own directory, so it holds wherever the
// scratch directory lies.
void linked_song(const fs::path& dir) {
    song_only(dir);
    fs::create_symlink("song.s3m", dir / "link.s3m");
}

void song_and_subdirectory(const fs::path& dir) {
    song_only(dir);
    fs::create_directory(dir / "sub");
}

void wide_song_only(const fs::path& dir) { tool_test::write_file(dir / "wide.s3m", wide_song); }

void wide_song_and_tune(const fs::path& dir) {
    wide_song_only(dir);
    tool_test::write_file(dir / "wide.xat", old_tune);
}

void wide_song_read_only_tune(const fs::path& dir) {
    wide_song_and_tune(dir);
    fs::permissions(dir / "wide.xat", fs::perms(0444));
}

void edge_songs(const fs::path& dir) {
    tool_test::write_file(dir / "exact.s3m", build_s3m(song_of_size(65520)).bytes);
    tool_test::write_file(dir / "over.s3m", build_s3m(song_of_size(65521)).bytes);
}

void edge_songs_and_tune(const fs::path& dir) {
    edge_songs(dir);
    tool_test::write_file(dir / "song.xat", old_tune);
}

TEST(TuneconvUsage, AnyCountButTwoGivesTheUsageTextAndTouchesNothing) {
    // Parameters are counted after splitting at blanks: "song.s3m song.xat" and "x" make three.
    // The third row has a y waiting and an existing destination, so a run that went on regardless
    // would replace the file and be noticed.
    run_scenes({
        {{"no parameters", {}, "", usage_text, 1}, song_only, {}},
        {{"one parameter", {"song.s3m"}, "", usage_text, 1}, song_only, {}},
        {{"three parameters", {"song.s3m", "song.xat", "extra"}, "y\n", usage_text, 1}, song_and_tune, {}},
        {{"a blank inside an argument makes two of it", {"song.s3m song.xat", "x"}, "", usage_text, 1}, song_only, {}},
    });
}

TEST(TuneconvChecks, SameFileUnderTwoNamesIsRefusedAndNothingIsOpened) {
    // Names are compared before the source is opened, as the last row shows: none.s3m does not
    // exist, yet the result is the same-file error and not the failure to open. The other rows
    // reach one file by letter case, path detours, a drive letter or a link.
    run_scenes({
        {{"letter case", {"song.s3m", "SONG.S3M"}, "y\n", same_file, 1}, song_only, {}},
        {{"a leading ./", {"./song.s3m", "song.s3m"}, "y\n", same_file, 1}, song_only, {}},
        {{"a detour through ..", {"sub/../song.s3m", "song.s3m"}, "y\n", same_file, 1}, song_and_subdirectory, {}},
        {{"an explicit drive letter", {"{drive}:song.s3m", "song.s3m"}, "y\n", same_file, 1}, song_only, {}},
        {{"a symbolic link", {"song.s3m", "link.s3m"}, "y\n", same_file, 1}, linked_song, {}},
        {{"a file that does not exist", {"none.s3m", "NONE.S3M"}, "", same_file, 1}, song_only, {}},
    });
}

TEST(TuneconvChecks, RelativeAgainstAbsolutePathIsTheSameFile) {
    // The full path is known only once the scratch directory exists, so this case cannot stand in
    // a table of fixed rows.
    ScratchDir dir;
    song_only(dir.path());
    ToolCase row{"relative source, destination with its full path", {"song.s3m", (dir / "song.s3m").string()}, "y\n",
                 same_file, 1};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(program, row, dir.path())));
    // The listing covers the whole directory, so a stray new file fails the test just as a changed
    // song does.
    EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())), tool_test::describe({{"song.s3m", small_song}}));
}

TEST(TuneconvChecks, SourceThatCannotBeOpenedIsReportedAndNothingIsAsked) {
    // The message on standard output is one for all causes; the status and the standard error line
    // tell them apart: 2 for a missing file, 3 for a missing directory or drive, 5 for a
    // directory. A trailing backslash makes the name a path, hence 3 and not 2. A y is waiting in
    // every row, yet no question shows in the expected output: the source is tried first.
    run_scenes({
        {{"missing source: no destination made", {"none.s3m", "song.xat"}, "y\n", cannot_open, 2,
          "TUNECONV: none.s3m: file not found\n"},
         song_only,
         {}},
        {{"missing source, existing destination: no question", {"none.s3m", "song.xat"}, "y\n", cannot_open, 2,
          "TUNECONV: none.s3m: file not found\n"},
         song_and_tune,
         {}},
        {{"a directory as source", {"song.s3m", "song.xat"}, "y\n", cannot_open, 5,
          "TUNECONV: song.s3m: access denied (a directory)\n"},
         song_as_directory,
         {}},
        {{"source in a missing directory", {"nodir/song.s3m", "song.xat"}, "y\n", cannot_open, 3,
          "TUNECONV: nodir/song.s3m: path not found\n"},
         song_only,
         {}},
        {{"source on a drive that does not exist", {"D:song.s3m", "song.xat"}, "y\n", cannot_open, 3,
          "TUNECONV: D:song.s3m: path not found\n"},
         song_only,
         {}},
        {{"a trailing backslash after a name that does not exist", {"none.s3m\\", "song.xat"}, "y\n", cannot_open, 3,
          "TUNECONV: none.s3m\\: path not found\n"},
         song_and_tune,
         {}},
    });
}

// A source is opened for reading only: whoever may read it converts it.
TEST(TuneconvSources, AReadOnlySourceConverts) {
    // Root may write to a file of mode 0444, so the first row proves little when the tests run as
    // root. The second runs the program as an ordinary user, for whom opening the song for writing
    // would fail.
    run_scenes({
        {{"mode 0444", {"song.s3m", "song.xat"}, "", "", 0, ""}, read_only_song, {{"song.xat", small_tune}}},
        {{"mode 0444, run by a user whom no mode bit lets by",
          {"song.s3m", "song.xat"},
          "",
          "",
          0,
          "",
          tool_test::User::unprivileged},
         read_only_song,
         {{"song.xat", small_tune}}},
    });
}

TEST(TuneconvSources, ASourceOnAWriteProtectedDiskConverts) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a write-protected tmpfs needs root";
    ScratchDir dir;
    tool_test::SmallDisk disk(dir / "disk");
    tool_test::require_mounted(disk);
    if (!disk.mounted()) return;
    // The song has to be on the disk before the mount turns read-only.
    tool_test::write_file(dir / "disk" / "song.s3m", small_song);
    ASSERT_EQ(disk.make_read_only(), 0);
    ToolCase row{"a source on a read-only mount", {"disk/song.s3m", "song.xat"}, "", "", 0, ""};
    EXPECT_TRUE(tool_test::matches(row, tool_test::run_tool(program, row, dir.path())));
    EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())),
              tool_test::describe({{"disk", "<directory>"}, {"disk/song.s3m", small_song}, {"song.xat", small_tune}}));
}

// A source that is no S3M song (no "SCRM" at offset 44) converts as it
// always did, with the same messages, file and status; standard error
// names it, once, after any failure of the run.
TEST(TuneconvSources, ASourceThatIsNoSongIsConvertedAndNamedOnStandardError) {
    std::string unmarked_song = small_song;
    unmarked_song.replace(0x2C, 4, "SCRN");
    // Text in the name field, zero everywhere else: no orders, instruments
    // or channels, no volume, speed or tempo; the header block alone.
    const std::string text = "Not a song\r\n";
    const std::string text_tune = TuneBytes({text, 0, 0, 0, 1, 0, 0, 0, 21}, 336, 336).bytes();
    const std::string empty_tune = TuneBytes({"", 0, 0, 0, 1, 0, 0, 0, 21}, 336, 336).bytes();
    auto unmarked = [&](const fs::path& dir) { tool_test::write_file(dir / "nomark.s3m", unmarked_song); };
    auto unmarked_and_tune = [&](const fs::path& dir) {
        unmarked(dir);
        tool_test::write_file(dir / "song.xat", old_tune);
    };
    auto notes = [&](const fs::path& dir) { tool_test::write_file(dir / "notes.txt", text); };
    run_scenes({
        {{"a song whose mark is spoilt: the same tune file", {"nomark.s3m", "song.xat"}, "", "", 0,
          "TUNECONV: nomark.s3m" + not_a_song},
         unmarked,
         {{"song.xat", small_tune}}},
        {{"a text file", {"notes.txt", "notes.xat"}, "", "", 0, "TUNECONV: notes.txt" + not_a_song},
         notes,
         {{"notes.xat", text_tune}}},
        {tool_test::on_host(tool_test::Host::posix,
                            {"/dev/null: the header block alone", {"/dev/null", "n.xat"}, "", "", 0,
                             "TUNECONV: /dev/null" + not_a_song}),
         notes,
         {{"n.xat", empty_tune}}},
        {{"the same after y", {"nomark.s3m", "song.xat"}, "y\n", asked, 0, "TUNECONV: nomark.s3m" + not_a_song},
         unmarked_and_tune,
         {{"song.xat", small_tune}}},
        {{"N: nothing converted, nothing said of the source", {"nomark.s3m", "song.xat"}, "n\n", asked + cancelled, 0,
          ""},
         unmarked_and_tune,
         {}},
        {{"a destination that cannot be made: its failure first", {"notes.txt", "gen/notes.xat"}, "", "", 3,
          "TUNECONV: gen/notes.xat: path not found\nTUNECONV: notes.txt" + not_a_song},
         notes,
         {}},
        {{"a real song: nothing said", {"song.s3m", "song.xat"}, "", "", 0, ""}, song_only, {{"song.xat", small_tune}}},
    });
}

// A file whose size the system gives as 0 (those under /proc and /sys)
// is read to its end, as a stream is: the tune file is the one that a
// regular file of the same bytes gives, with the song name from its
// first 28 bytes (read by the test itself).
TEST(TuneconvSources, AFileWhoseSizeReadsZeroIsReadToItsEnd) {
    const std::string version = tool_test::read_file("/proc/version");
    ASSERT_GE(version.size(), 28u);
    ASSERT_EQ(fs::file_size("/proc/version"), 0u) << "the system gives this file a size";
    ScratchDir dir;
    tool_test::write_file(dir / "version.txt", version);
    ToolCase from_file{"a regular file of its bytes", {"version.txt", "file.xat"}, "", "", 0,
                       "TUNECONV: version.txt" + not_a_song};
    EXPECT_TRUE(tool_test::matches(from_file, tool_test::run_tool(program, from_file, dir.path())));
    ToolCase from_proc{"/proc/version", {"/proc/version", "proc.xat"}, "", "", 0,
                       "TUNECONV: /proc/version" + not_a_song};
    EXPECT_TRUE(tool_test::matches(from_proc, tool_test::run_tool(program, from_proc, dir.path())));
    const std::string tune = tool_test::read_file(dir / "proc.xat");
    ASSERT_GE(tune.size(), 336u);
    EXPECT_EQ(tune.substr(4, 28), version.substr(0, 28)) << "the song name";
    EXPECT_TRUE(same_bytes(tune, tool_test::read_file(dir / "file.xat")));
}

// The same for one longer than 65520 bytes: the size warning, as for the
// regular file. The program's own command line, read through
// /proc/self/cmdline, is made that long by the option --yes given many
// times; the test knows its bytes.
TEST(TuneconvSources, ALongFileWhoseSizeReadsZeroGetsTheSizeWarning) {
    // Under Wine it would be Wine's own command line.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    std::vector<std::string> args(12000, "--yes");
    args.insert(args.end(), {"/proc/self/cmdline", "proc.xat"});
    std::string cmdline = program + '\0';
    for (const std::string& arg : args) cmdline += arg + '\0';
    ASSERT_GT(cmdline.size(), 65520u);
    ScratchDir dir;
    tool_test::write_file(dir / "cmdline.bin", cmdline);
    // Whether the channel warning follows depends on where the program's
    // path puts the bytes, so the regular file's run gives the messages
    // that the /proc file's must repeat.
    const tool_test::ToolResult of_file = tool_test::run_tool(program, {"", {"cmdline.bin", "file.xat"}}, dir.path());
    ASSERT_EQ(of_file.status, 0) << of_file.errors;
    ASSERT_EQ(of_file.output.substr(0, too_big.size()), too_big);
    EXPECT_EQ(of_file.errors, tool_test::in_host_line_ends("TUNECONV: cmdline.bin" + not_a_song));
    ToolCase from_proc{"/proc/self/cmdline", args, "", of_file.output, 0,
                       "TUNECONV: /proc/self/cmdline" + not_a_song};
    EXPECT_TRUE(tool_test::matches(from_proc, tool_test::run_tool(program, from_proc, dir.path())));
    const std::string tune = tool_test::read_file(dir / "proc.xat");
    ASSERT_GE(tune.size(), 336u);
    EXPECT_EQ(tune.substr(4, 28), cmdline.substr(0, 28)) << "the song name";
    EXPECT_TRUE(same_bytes(tune, tool_test::read_file(dir / "file.xat")));
}

TEST(TuneconvConversion, ASuccessfulRunPrintsNothing) {
    // Letter case is ignored when looking for the source, but a new file keeps the spelling as
    // typed. The backslash acts as a directory separator: sub\song.xat ends up as sub/song.xat.
    run_scenes({
        {{"new destination", {"song.s3m", "song.xat"}, "", ""}, song_only, {{"song.xat", small_tune}}},
        {{"the source found in other letter case, the new name spelt as typed", {"SONG.S3M", "Tune.Xat"}, "", ""},
         song_only,
         {{"Tune.Xat", small_tune}}},
        {{"a destination in a subdirectory, with a backslash", {"song.s3m", "sub\\song.xat"}, "", ""},
         song_and_subdirectory,
         {{"sub/song.xat", small_tune}}},
    });
}

TEST(TuneconvOverwrite, EachAnswerToTheQuestion) {
    const Files replaced = {{"song.xat", small_tune}};
    // An unknown answer brings only the short question again, so x then Y prints asked + question.
    // A refusal by n and the end of input print the same, but n ends with 0 and the end of input
    // with 1. SONG.XAT finds the existing song.xat, so no second file appears.
    run_scenes({
        {{"y replaces the file", {"song.s3m", "song.xat"}, "y\n", asked}, song_and_tune, replaced},
        {{"n: the unprefixed refusal, the file unchanged", {"song.s3m", "song.xat"}, "n\n", asked + cancelled},
         song_and_tune,
         {}},
        {{"x then Y: asked twice, then replaced", {"song.s3m", "song.xat"}, "x\nY\n", asked + question},
         song_and_tune,
         replaced},
        {{"end of input is a refusal", {"song.s3m", "song.xat"}, "", asked + cancelled, 1}, song_and_tune, {}},
        {{"existing song.xat typed SONG.XAT is asked about and replaced", {"song.s3m", "SONG.XAT"}, "y\n", asked},
         song_and_tune,
         replaced},
    });
}

// The existence test opens the destination for reading and writing: what
// cannot be opened so counts as new. Standard output says nothing of the
// failed creation; standard error names the file, the status is its number.
TEST(TuneconvDestination, DestinationThatCannotBeWrittenIsLeftAloneAndNamedOnStandardError) {
    // A y is waiting in every row, and the empty standard output shows that no question is asked.
    // The status separates the causes: 5 where the name exists but cannot be written, 3 where the
    // path leads nowhere.
    run_scenes({
        {{"read-only destination: no question, nothing written", {"song.s3m", "song.xat"}, "y\n", "", 5,
          "TUNECONV: song.xat: access denied\n"},
         read_only_tune,
         {}},
        {{"missing directory: no file", {"song.s3m", "nodir/song.xat"}, "y\n", "", 3,
          "TUNECONV: nodir/song.xat: path not found\n"},
         song_only,
         {}},
        {{"a directory as destination: not asked, nothing written", {"song.s3m", "song.xat"}, "y\n", "", 5,
          "TUNECONV: song.xat: access denied\n"},
         tune_as_directory,
         {}},
        {{"destination on a drive that does not exist", {"song.s3m", "D:\\song.xat"}, "y\n", "", 3,
          "TUNECONV: D:\\song.xat: path not found\n"},
         song_only,
         {}},
        // A trailing separator names a directory, which is not there.
        {{"a trailing backslash after an existing destination's name: no question, the file kept",
          {"song.s3m", "song.xat\\"}, "y\n", "", 3, "TUNECONV: song.xat\\: path not found\n"},
         song_and_tune,
         {}},
        {{"a trailing / after a name that does not exist", {"song.s3m", "sub/song.xat/"}, "y\n", "", 3,
          "TUNECONV: sub/song.xat/: path not found\n"},
         song_and_subdirectory,
         {}},
    });
}

// The tune files of the songs of exactly 65520 bytes and of one byte more
// (song_of_size). Of the longer one the last byte, the volume of channel
// 2, is not read.
const std::string edge_record = std::string("\xAB\x20\x00\x00", 4) +
                                "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C" + "\x3F" + std::string(2, '\0') +
                                "\x02";
// The orders take 256 bytes from 64, the 20-byte instrument record stands at 320 and ends at 340,
// and the patterns start on the next paragraph, 352, which is 22 x 16. Three channels make 64 x 3
// x 5 = 960 bytes. In row 0 the cells of channels 1 and 2 lie at 352 + 5 and 352 + 10. The order
// entry 0 needs a counted string, since a plain zero literal would come out empty.
const std::string exact_tune = TuneBytes({"Edge", 3, 1, 1, 1, 64, 6, 125, 22}, 352 + 960, 352)
                                   .at(64, std::string(1, '\0'))
                                   .at(320, edge_record)
                                   .at(352 + 5, cell(-1, -1, 0x11, -1, -1))
                                   .at(352 + 10, cell(-1, -1, 0x22, -1, -1))
                                   .bytes();
// The cut falls between 42h and 22h: the flag byte announces a volume for channel 2 that does not
// arrive. Channel 2 then does not count, and the grid shrinks to two channels, 64 x 2 x 5 = 640
// bytes.
const std::string over_tune = TuneBytes({"Edge", 2, 1, 1, 1, 64, 6, 125, 22}, 352 + 640, 352)
                                  .at(64, std::string(1, '\0'))
                                  .at(320, edge_record)
                                  .at(352 + 5, cell(-1, -1, 0x11, -1, -1))
                                  .bytes();

TEST(TuneconvSize, OnlyTheFirst65520BytesOfALongerSourceAreConverted) {
    // The size warning is printed when the source is read, so it stands before the question, and
    // it does not change the status: the refusal after it still ends with 0.
    run_scenes({
        {{"exactly 65520 bytes: read whole, no warning", {"exact.s3m", "song.xat"}, "", ""},
         edge_songs,
         {{"song.xat", exact_tune}}},
        {{"65521 bytes: the warning, then the first 65520 converted", {"over.s3m", "song.xat"}, "", too_big},
         edge_songs,
         {{"song.xat", over_tune}}},
        {{"the warning comes before the question", {"over.s3m", "song.xat"}, "y\n", too_big + asked},
         edge_songs_and_tune,
         {{"song.xat", over_tune}}},
        {{"the warning, then N", {"over.s3m", "song.xat"}, "n\n", too_big + asked + cancelled, 0},
         edge_songs_and_tune,
         {}},
    });
}

TEST(TuneconvChannels, FieldsAboveChannel8AreLeftOutWithOneWarningAtTheEnd) {
    // The channel warning comes after the answer, unlike the size warning, which comes before the
    // question.
    run_scenes({
        {{"new destination", {"wide.s3m", "wide.xat"}, "", left_out}, wide_song_only, {{"wide.xat", wide_tune}}},
        {{"after the question", {"wide.s3m", "wide.xat"}, "y\n", asked + left_out},
         wide_song_and_tune,
         {{"wide.xat", wide_tune}}},
        // The failed creation is pending: like every message, the warning
        // is skipped; standard error names the file.
        {{"read-only destination: nothing written, nothing printed", {"wide.s3m", "wide.xat"}, "", "", 5,
          "TUNECONV: wide.xat: access denied\n"},
         wide_song_read_only_tune,
         {}},
    });
}

// Every way a run ends, with the status a script or a build sees;
// warnings that leave the job done keep 0.
TEST(TuneconvStatus, EachWayARunEndsGivesItsStatus) {
    const std::string version = std::string("TUNECONV ") + SUITE_VERSION + "\r\n";
    run_scenes({
        {{"converted: 0", {"song.s3m", "song.xat"}, "", "", 0, ""}, song_only, {{"song.xat", small_tune}}},
        {{"replaced after y: 0", {"song.s3m", "song.xat"}, "y\n", asked, 0, ""}, song_and_tune,
         {{"song.xat", small_tune}}},
        {{"N at the question: 0", {"song.s3m", "song.xat"}, "N\n", asked + cancelled, 0, ""}, song_and_tune, {}},
        {{"the size warning: 0", {"over.s3m", "song.xat"}, "", too_big, 0, ""}, edge_songs, {{"song.xat", over_tune}}},
        {{"the channel warning: 0", {"wide.s3m", "wide.xat"}, "", left_out, 0, ""}, wide_song_only,
         {{"wide.xat", wide_tune}}},
        {{"exactly --help: the usage text and the options, 0", {"--help"}, "", usage_text + tool_test::help_lines("TUNECONV"), 0,
          ""},
         song_only,
         {}},
        {{"--help and more: the usage text, 1", {"--help", "song.s3m", "song.xat"}, "", usage_text, 1,
          "TUNECONV: --help: taken as a parameter; --help is an option only when given alone (3 parameters given, 2 "
          "expected)\n"},
         song_only,
         {}},
        {{"--version: the name and the version, 0", {"--version"}, "", version, 0, ""}, song_only, {}},
        // A newcomer's slips: the DOS behaviour, and a line that names them.
        {{"a shell-quoted name with a blank: 1", {"my song.s3m", "song.xat"}, "", usage_text, 1,
          "TUNECONV: \"my song.s3m\": a blank splits it into 2 parameters, as names hold no blanks here (3 "
          "parameters given, 2 expected)\n",
          tool_test::User::caller, tool_test::default_run_limit, std::nullopt, tool_test::Host::posix},
         song_only,
         {}},
        {{"--yes after the parameters: 1", {"song.s3m", "song.xat", "--yes"}, "", usage_text, 1,
          "TUNECONV: --yes: taken as a parameter; options come before the parameters (3 parameters given, 2 "
          "expected)\n"},
         song_and_tune,
         {}},
        {{"- as the source, the song on standard input: 2", {"-", "song.xat"}, small_song, cannot_open, 2,
          "TUNECONV: -: file not found; " + tool_test::dash_hint() + "\n"},
         song_only,
         {}},
        {{"- as the destination: the file - is written, 0", {"song.s3m", "-"}, "", "", 0,
          "TUNECONV: -: warning: written as a file of that name; " + tool_test::dash_hint() + "\n"},
         song_only,
         {{"-", small_tune}}},
        {{"--version and a destination is a conversion: 2", {"--version", "song.xat"}, "", cannot_open, 2,
          "TUNECONV: --version: file not found; --version is an option only when given alone\n"},
         song_only,
         {}},
        {{"the usage text: 1", {"song.s3m"}, "", usage_text, 1,
          "TUNECONV: 1 parameter given, 2 expected (see tuneconv --help)\n"},
         song_only,
         {}},
        {{"the same file: 1", {"song.s3m", "SONG.S3M"}, "", same_file, 1,
          "TUNECONV: song.s3m and SONG.S3M: one file named twice\n"},
         song_only,
         {}},
        {{"end of input at the question: 1", {"song.s3m", "song.xat"}, "", asked + cancelled, 1, no_answer},
         song_and_tune,
         {}},
        {{"a missing source: 2", {"none.s3m", "song.xat"}, "", cannot_open, 2, "TUNECONV: none.s3m: file not found\n"},
         song_only,
         {}},
        {{"a source in a missing directory: 3", {"nodir/song.s3m", "song.xat"}, "", cannot_open, 3,
          "TUNECONV: nodir/song.s3m: path not found\n"},
         song_only,
         {}},
        {{"a directory as source: 5", {"song.s3m", "song.xat"}, "", cannot_open, 5,
          "TUNECONV: song.s3m: access denied (a directory)\n"},
         song_as_directory,
         {}},
        {{"a destination in a missing directory: 3", {"song.s3m", "gen/song.xat"}, "", "", 3,
          "TUNECONV: gen/song.xat: path not found\n"},
         song_only,
         {}},
        {{"a read-only destination: 5", {"song.s3m", "song.xat"}, "", "", 5, "TUNECONV: song.xat: access denied\n"},
         read_only_tune,
         {}},
        {{"a full device after y: 101", {"song.s3m", "/dev/full"}, "y\n", asked, 101,
          "TUNECONV: /dev/full: disk write error\n"},
         song_only,
         {}},
        {{"--yes replaces the destination without the question: 0", {"--yes", "song.s3m", "song.xat"}, "", "", 0, ""},
         song_and_tune,
         {{"song.xat", small_tune}}},
        {{"--yes still refuses the same file: 1", {"--yes", "song.s3m", "SONG.S3M"}, "", same_file, 1,
          "TUNECONV: song.s3m and SONG.S3M: one file named twice\n"},
         song_only,
         {}},
        {{"--yes and a read-only destination: 5", {"--yes", "song.s3m", "song.xat"}, "", "", 5,
          "TUNECONV: song.xat: access denied\n"},
         read_only_tune,
         {}},
        {{"a misspelt --yse: the usage text, 1", {"--yse", "song.s3m", "song.xat"}, "", usage_text, 1,
          "TUNECONV: --yse: unknown option; --yes, --help and --version are known (see tuneconv --help)\n"},
         song_and_tune,
         {}},
    });
}

// A source that is a stream is read up to 65520 bytes, and one byte more
// to know whether the song goes on: the size warning. Each output is the
// regular file's, and the expected tune file.
TEST(TuneconvStreams, EveryKindOfStreamConvertsAsTheFileWould) {
    // /dev/stdin, FIFOs and /dev/fd names are the POSIX host's streams.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    using tool_test::StreamKind;
    // None of these can be asked for its size or wound back, so the program has to find the limit
    // by reading.
    const std::vector<std::pair<std::string, StreamKind>> kinds = {
        {"piped standard input as /dev/stdin", StreamKind::piped_standard_input},
        {"a FIFO written after the program started", StreamKind::fifo},
        {"a process substitution", StreamKind::process_substitution},
    };
    const std::string exact = build_s3m(song_of_size(65520)).bytes;
    const std::string over = build_s3m(song_of_size(65521)).bytes;
    struct Source {
        std::string name;
        std::string bytes;
        std::string warning;
        std::string tune;
    };
    // The last source goes far beyond the limit, with bytes that no longer matter: its tune must
    // equal that of 65521 bytes.
    const std::vector<Source> sources = {
        {"a small song", small_song, "", small_tune},
        {"exactly 65520 bytes", exact, "", exact_tune},
        {"65521 bytes", over, too_big, over_tune},
        {"100000 bytes more than that", over + tool_test::random_bytes(100000, 41), too_big, over_tune},
    };
    for (const Source& source : sources) {
        ScratchDir dir;
        tool_test::write_file(dir / "song.s3m", source.bytes);
        ToolCase from_file{source.name + " from a file", {"song.s3m", "song.xat"}, "", source.warning, 0, ""};
        EXPECT_TRUE(tool_test::matches(from_file, tool_test::run_tool(program, from_file, dir.path())));
        const std::string file_output = tool_test::read_file(dir / "song.xat");
        // Checked against the fixed expectation too, as otherwise a mistake shared by file and
        // stream would pass.
        EXPECT_TRUE(same_bytes(file_output, source.tune)) << from_file.name;
        // Without this the next run would find a destination and ask.
        fs::remove(dir / "song.xat");
        for (const auto& [kind_name, kind] : kinds) {
            // The time limit turns a program that waits for ever on a stream into a failure.
            ToolCase row{source.name + " from " + kind_name, {"{source}", "song.xat"}, "", source.warning, 0, "",
                         tool_test::User::caller, std::chrono::seconds(10)};
            EXPECT_TRUE(tool_test::matches(row, tool_test::run_with_stream_source(program, row, source.bytes, kind,
                                                                                     dir.path())));
            EXPECT_TRUE(same_bytes(tool_test::read_file(dir / "song.xat"), file_output)) << row.name;
            fs::remove(dir / "song.xat");
            // Only the song is left once the tune is removed, so the stream run leaves no other
            // file behind.
            EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())),
                      tool_test::describe({{"song.s3m", source.bytes}}))
                << row.name;
        }
    }
}

// The question reads standard input: a source that is standard input's
// own stream leaves no answer (1, the destination untouched); another
// stream leaves the answers. A stream is read before the question, so its
// size warning comes first, as a file's does, whatever the answer.
TEST(TuneconvStreams, AnExistingDestinationIsAskedAboutWhateverTheSource) {
    // /dev/stdin, FIFOs and /dev/fd names are the POSIX host's streams.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    using tool_test::StreamKind;
    const std::string over = build_s3m(song_of_size(65521)).bytes;
    const auto limit = std::chrono::seconds(10);
    // Hides the builder's Row inside this test. Beside the run it holds the bytes sent through the
    // stream, the kind of stream, and what song.xat must hold at the end.
    struct Row {
        ToolCase run;
        std::string source;
        StreamKind kind;
        std::string tune;  // afterwards
    };
    // In the first row the song itself uses up standard input, so the question meets its end:
    // refused, status 1. With a FIFO or a process substitution standard input is free for the
    // answer: y gives 0 and a new tune, n gives 0 and the old one, no answer gives 1. At exactly
    // 65520 bytes the one byte read ahead finds the end, so no size warning is printed.
    const std::vector<Row> rows = {
        {{"the source is piped standard input", {"{source}", "song.xat"}, "", asked + cancelled, 1, no_answer,
          tool_test::User::caller, limit},
         small_song,
         StreamKind::piped_standard_input,
         old_tune},
        {{"a FIFO, y: the warning before the question", {"{source}", "song.xat"}, "y\n", too_big + asked, 0, "",
          tool_test::User::caller, limit},
         over,
         StreamKind::fifo,
         over_tune},
        {{"a process substitution, n: the warning before the question", {"{source}", "song.xat"}, "n\n",
          too_big + asked + cancelled, 0, "", tool_test::User::caller, limit},
         over,
         StreamKind::process_substitution,
         old_tune},
        {{"a FIFO, end of input: the warning before the question", {"{source}", "song.xat"}, "",
          too_big + asked + cancelled, 1, no_answer, tool_test::User::caller, limit},
         over,
         StreamKind::fifo,
         old_tune},
        {{"a FIFO of exactly 65520 bytes, n: no warning", {"{source}", "song.xat"}, "n\n", asked + cancelled, 0, "",
          tool_test::User::caller, limit},
         build_s3m(song_of_size(65520)).bytes,
         StreamKind::fifo,
         old_tune},
    };
    for (const Row& row : rows) {
        ScratchDir dir;
        tool_test::write_file(dir / "song.xat", old_tune);
        EXPECT_TRUE(tool_test::matches(row.run, tool_test::run_with_stream_source(program, row.run, row.source, row.kind,
                                                                                     dir.path())));
        EXPECT_TRUE(same_bytes(tool_test::read_file(dir / "song.xat"), row.tune)) << row.run.name;
    }
    // A character device that never ends, answered N.
    run_scenes({{{"/dev/zero, n: the warning before the question", {"/dev/zero", "song.xat"}, "n\n",
                  too_big + asked + cancelled, 0, "", tool_test::User::caller, limit},
                 song_and_tune,
                 {}}});
}

// A slow stream is read before anything is created: a Ctrl-C (SIGINT)
// while the program waits for the rest of the song leaves no output file.
TEST(TuneconvStreams, CtrlCWhileASlowFifoIsReadLeavesNoOutput) {
    // FIFOs and SIGINT are the POSIX host's.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    ScratchDir dir;
    const fs::path fifo = dir / "song.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Started before the test opens its own end: each side's opening of a FIFO blocks until the
    // other side appears, so the reader must already be on its way.
    tool_test::RunningTool tool(program, {"song.fifo", "song.xat"}, dir.path());
    // Opening for writing waits until the program has the FIFO open.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // Half the song, 90 of 180 bytes, so the reader cannot have it all; a write this small goes
    // into the pipe in one piece, which the comparison of the count relies on.
    const std::string first_part = small_song.substr(0, small_song.size() / 2);
    ASSERT_EQ(::write(writer, first_part.data(), first_part.size()), static_cast<ssize_t>(first_part.size()));
    // Once the program has taken those bytes it waits in its read for more.
    int unread = 1;
    // FIONREAD gives the number of bytes still in the pipe. The loop waits up to 1000 x 10 ms,
    // about ten seconds, and ends early when the program has taken them.
    for (int tries = 0; tries < 1000 && unread > 0; ++tries) {
        ASSERT_EQ(::ioctl(writer, FIONREAD, &unread), 0);
        if (unread > 0) ::usleep(10000);
    }
    ASSERT_EQ(unread, 0) << "the program did not read the FIFO";
    ::usleep(100000);
    tool.send_signal(SIGINT);
    // The writer stays open until the program has ended. Closing it sooner would give an end of
    // file, and the program could finish reading and convert the half song.
    tool_test::ToolResult result = tool.wait();
    ::close(writer);
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(tool_test::escaped(result.output), "");
    fs::remove(fifo);
    EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())), tool_test::describe({}));
}

// Ctrl-C as the POSIX host gives it: SIGINT.
TEST(TuneconvOverwrite, CtrlCAtTheQuestionEndsBySigintAndLeavesTheDestination) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    ScratchDir dir;
    song_and_tune(dir.path());
    tool_test::RunningTool tool(program, {"song.s3m", "song.xat"}, dir.path());
    // Waiting for the full question makes sure that the signal meets the program at the prompt and
    // not during its start.
    EXPECT_EQ(tool.read_until(asked), asked);
    tool.send_signal(SIGINT);
    tool_test::ToolResult result = tool.wait();
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(result.errors, "") << "Ctrl-C ends the run without a message";
    EXPECT_EQ(tool_test::escaped(result.output), tool_test::escaped(asked));
    EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())),
              tool_test::describe({{"song.s3m", small_song}, {"song.xat", old_tune}}));
}

// The working images are obtained with the memory the host grants: under a
// limit of the address space (ulimit -v) that leaves room for a small
// song's images but not for the 715 KiB output image of 254 patterns of
// nine channels, the run ends with the report of step 4. The limit is found
// by trying: the smallest one, in steps of 64 KiB, at which the small song
// converts.
TEST(TuneconvMemory, AnOutputImageThatCannotBeHadEndsTheRunWithError203) {
    // An address-space limit leaves Wine itself no room to start.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
#ifdef DOS_TOOLS_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, which no address-space limit leaves room for";
#endif
    ScratchDir dir;
    Song big{"Big", 64, 6, 125, {}, {}, {}, {}};
    // 254 patterns, numbers 0 to 253, are as many as an order list can name, since 254 and 255 are
    // markers. A volume on channel 8 makes each grid nine channels wide.
    for (int l = 0; l < 254; ++l) {
        big.orders.push_back(static_cast<std::uint8_t>(l));
        big.patterns.push_back(Pattern{{Row{0, {{8, {}, 1, {}}}}}, {}});
    }
    big.orders.push_back(255);
    tool_test::write_file(dir / "big.s3m", build_s3m(big).bytes);
    song_only(dir.path());
    // The old output is removed first, since it would bring the question or pass for a fresh
    // result. ulimit acts inside the parentheses only, so each call starts without the limit of
    // the one before; echo adds the exit status to the text that comes back.
    auto run_limited = [&](long kib, const std::string& source) {
        fs::remove(dir / "out.xat");
        return tool_test::shell("cd '" + dir.path().string() + "' && (ulimit -v " + std::to_string(kib) + "; '" +
                                program + "' " + source + " out.xat </dev/null; echo \"exit $?\")");
    };
    // The image: a header block of 21 paragraphs (64 + 256 bytes, no
    // instruments, then the next paragraph) and 254 grids of 64 rows of 9
    // cells of 5 bytes.
    const std::string image_line = "TUNECONV: not enough memory: the image of the tune file needs " +
                                   std::to_string(21 * 16 + 254 * 64 * 9 * 5) + " bytes\n";
    long limit = 0;
    // Counts as converted only if the run ends with 0, prints nothing and writes the right bytes;
    // a start that fails for lack of memory does not. Stopping at the first limit that works
    // leaves less than one step of 64 KiB to spare, while the big image takes 336 + 731520 =
    // 731856 bytes.
    for (long kib = 1024; kib <= 256 * 1024 && limit == 0; kib += 64)
        if (run_limited(kib, "song.s3m") == "exit 0\n" && tool_test::read_file(dir / "out.xat") == small_tune)
            limit = kib;
    ASSERT_GT(limit, 0) << "the small song did not convert under any limit up to 256 MiB";
    EXPECT_EQ(tool_test::escaped(run_limited(limit, "big.s3m")),
              tool_test::escaped("Runtime error 203 at 0004:0004.\r\n" + tool_test::in_host_line_ends(image_line) +
                                 "exit 203\n"))
        << "under a limit of " << limit << " KiB";
    EXPECT_EQ(tool_test::read_file(dir / "out.xat"), "") << "the destination is created, and stays empty";
}

// The bundled sample: three instruments, orders 0, 1, 0, four channels.
TEST(TuneconvSample, TheSampleSongConverts) {
    ScratchDir dir;
    // Works on a copy, so the bundled file is not touched and the tune lands in the scratch
    // directory.
    fs::copy_file(fs::path(SAMPLES_DIR) / "tune.s3m", dir / "tune.s3m");
    ToolCase row{"samples/tune.s3m", {"tune.s3m", "tune.xat"}, "", ""};
    ASSERT_TRUE(tool_test::matches(row, tool_test::run_tool(program, row, dir.path())));
    const std::string tune = tool_test::read_file(dir / "tune.xat");
    // Header block of 16 x 24 = 384; patterns of 64 x 20 bytes.
    ASSERT_EQ(tune.size(), 384u + 2 * 1280);
    // Four channels, then 3 orders, 3 instruments and 2 patterns; 24 is the header block in
    // paragraphs. Each record takes 20 bytes, so they start at 320, 340 and 360 and end at 380,
    // which rounds up to 384. A record opens with 8363 = 20ABh, low byte first, then the 12
    // registers and the volume: 3Ch is the organ's 60, 3Fh the bass's 63, 28h the tick's 40.
    // Explicit lengths keep the zero bytes, at which a plain literal would end.
    const std::string header = TuneBytes({"Floppy Drive Blues", 4, 3, 3, 2, 64, 6, 125, 24}, 384, 384)
                                   .at(64, {"\x00\x01\x00", 3})
                                   .at(320, std::string("\xAB\x20\x00\x00\x01\x01\x4F\x00\xF1\xF2\x53\x74\x00\x00"
                                                        "\x08\x00\x3C\x00\x00\x02", 20))
                                   .at(340, std::string("\xAB\x20\x00\x00\x21\x21\x1A\x00\xA1\xA2\x0F\x1F\x00\x00"
                                                        "\x06\x00\x3F\x00\x00\x02", 20))
                                   .at(360, std::string("\xAB\x20\x00\x00\x0C\x01\x00\x00\xF8\xF8\xFF\xFF\x00\x00"
                                                        "\x0E\x00\x28\x00\x00\x02", 20))
                                   .bytes();
    EXPECT_TRUE(same_bytes(tune.substr(0, 384), header));
    // Pattern 0, row 0: the organ, the bass at volume 50, A06 on channel 3.
    EXPECT_TRUE(same_bytes(tune.substr(384, 20), cell(0x40, 1, -1, -1, -1) + cell(0x20, 2, 50, -1, -1) +
                                                     cell(-1, -1, -1, -1, -1) + cell(-1, -1, -1, 1, 6)));
    // Pattern 0, row 2, channel 2: the tick at volume 21; row 30, channel 0:
    // note off.
    EXPECT_TRUE(same_bytes(tune.substr(384 + 40 + 10, 5), cell(0x60, 3, 21, -1, -1)));
    // Row 30 x 4 channels x 5 bytes = 600. The note off carries instrument 0, which is a given
    // field and so not -1.
    EXPECT_TRUE(same_bytes(tune.substr(384 + 600, 5), cell(254, 0, -1, -1, -1)));
    // Pattern 1, row 63, channel 3, the last cell of the file: C00.
    EXPECT_TRUE(same_bytes(tune.substr(384 + 1280 + 63 * 20 + 15), cell(-1, -1, -1, 3, 0)));
}

}  // namespace
