// The DOS services on this host, on a real scratch directory: drive and
// current directory, names found whatever their letter case, the
// read-only rule, and the failure numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <unistd.h>

#include "common/search.hpp"
#include "host/dos.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::read_file;
using tool_test::write_file;

// A DOS path for a host path: drive C: over the host root, "/" separating.
std::string dos_path(const fs::path& path) { return "C:" + path.string(); }

// Reads on from where the handle stands, in pieces of up to 256 bytes, until a read gives nothing.
// The failure of a read is not looked at: one that gives 0 bytes ends the text just as the end of
// the file does. Closing the handle is left to the caller.
std::string read_all(dos::Handle handle) {
    std::string text;
    std::byte buffer[256];
    // Only the first got.value bytes of the buffer belong to this read. If the reads come full, a
    // file of 300 bytes arrives as 256, then 44, then 0, and after the second read the buffer
    // still holds old bytes behind the 44.
    for (auto got = dos::read_file(handle, buffer); got.value > 0; got = dos::read_file(handle, buffer))
        text.append(reinterpret_cast<const char*>(buffer), got.value);
    return text;
}

TEST(Drives, OneDriveCOverTheHostRoot) {
    EXPECT_EQ(dos::current_drive(), 'C');
    // The DOS form has neither a drive nor a leading separator: for /home/x the first character is
    // dropped and the other "/" turned round, which gives home\x. In the host root the expected
    // text is empty, which is still a value and not the nullopt of a missing drive.
    std::string expected = fs::current_path().string().substr(1);
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(dos::current_directory('C'), expected);
    EXPECT_EQ(dos::current_directory('c'), expected);
    EXPECT_EQ(dos::current_directory('D'), std::nullopt);
    // A file on a drive that does not exist fails for its path, not for its name, so the number
    // differs from that of a missing file on C:.
    EXPECT_EQ(dos::open_file("D:\\X.BIN", dos::Access::read_only).failure, dos::Failure::path_not_found);
}

// Parts of the path that exist are matched without regard to case, and a last name that matches
// nothing is taken as typed. The test goes through opening, creating over an old file and creating
// a new one, since each of them has to look names up.
TEST(Names, FoundWhateverTheirLetterCaseAndNewOnesSpeltAsGiven) {
    tool_test::ScratchDir dir;
    fs::create_directory(dir / "Sub");
    write_file(dir / "Sub" / "Logo.Bin", "logo");
    auto opened = dos::open_file(dos_path(dir / "SUB" / "LOGO.BIN"), dos::Access::read_only);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(read_all(opened.value), "logo");
    std::ignore = dos::close_file(opened.value);

    // An existing file in another case is the one created over.
    write_file(dir / "logo.inc", "old");
    // No file is spelt LOGO.INC here, so the lookup settles on logo.inc and empties it. Without
    // that lookup a host that tells letter case apart would end up with two files, one of them
    // still holding "old".
    auto replaced = dos::create_file(dos_path(dir / "LOGO.INC"));
    ASSERT_TRUE(replaced.ok());
    std::ignore = dos::close_file(replaced.value);
    EXPECT_EQ(read_file(dir / "logo.inc"), "");
    EXPECT_FALSE(fs::exists(dir / "LOGO.INC"));

    // The directory "sub" is resolved to the existing Sub, while New.Inc has no match there and
    // keeps its capitals. The listing below would show a second spelling of either one.
    auto created = dos::create_file(dos_path(dir / "sub" / "New.Inc"));
    ASSERT_TRUE(created.ok());
    std::ignore = dos::close_file(created.value);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "Sub")) names.push_back(entry.path().filename());
    // A directory_iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Logo.Bin", "New.Inc"}));
}

// The three files lie side by side only where the host's file system tells letter case apart.
// Elsewhere the three writes would go to one file and the last contents would win.
TEST(Names, AnExactSpellingWinsThenTheFirstInByteOrder) {
    tool_test::ScratchDir dir;
    write_file(dir / "ab", "lower");
    write_file(dir / "AB", "upper");
    write_file(dir / "aB", "mixed");
    struct Row {
        const char* typed;
        const char* contents;
    };
    // "ab" and "aB" exist as typed and are taken at once. "Ab" does not, so all three are
    // candidates and the lowest in byte order wins: "AB", as "A" (41h) and "B" (42h) come before
    // "a" (61h) and "b" (62h).
    const Row rows[] = {{"ab", "lower"}, {"aB", "mixed"}, {"Ab", "upper"}};
    for (const Row& row : rows) {
        auto opened = dos::open_file(dos_path(dir / row.typed), dos::Access::read_only);
        ASSERT_TRUE(opened.ok()) << row.typed;
        EXPECT_EQ(read_all(opened.value), row.contents) << row.typed;
        std::ignore = dos::close_file(opened.value);
    }
}

// A search entry is opened by its own host name: no character of it
// separates, names a drive or is tried in another letter case. Beside each
// name lies the file its DOS form would lead to.
TEST(Names, AnEntryIsOpenedAndCreatedByItsOwnHostName) {
    tool_test::ScratchDir dir;
    fs::create_directory(dir / "Pics");
    fs::create_directory(dir / "Pics" / "a");
    // Each of these files holds a text of its own, so a wrong turn shows in what is read: taken as
    // a DOS path, a\b.lbm would lead to b.lbm in the directory "a", and c:x.lbm to x.lbm.
    write_file(dir / "Pics" / "a" / "b.lbm", "a/b.lbm");
    write_file(dir / "Pics" / "x.lbm", "x.lbm");
    write_file(dir / "Pics" / "A.PAL", "A.PAL");
    // The directory is still found whatever its case, with or without a
    // separator at its end.
    const std::string directory = dos_path(dir / "PICS");
    // Each of these is one plain file name on a POSIX host, where only "/" and NUL are barred from
    // names. In DOS text the same characters would separate, name a drive, act as wildcards or end
    // a word.
    for (const char* name : {"a\\b.lbm", "c:x.lbm", "q?.lbm", "s*.lbm", "t x.lbm", "u\"'.lbm"}) {
        write_file(dir / "Pics" / name, name);
        for (const std::string& in : {directory, directory + "\\"}) {
            auto opened = dos::open_entry({in, name}, dos::Access::read_write);
            ASSERT_TRUE(opened.ok()) << name << " in " << in;
            // The file's contents are its own name, so the comparison tells which file was opened:
            // the neighbour would give "a/b.lbm" with a slash instead of a backslash.
            EXPECT_EQ(read_all(opened.value), name) << name << " in " << in;
            std::ignore = dos::close_file(opened.value);
        }
    }
    // Creating follows the same rule as opening: a.pal becomes a new file beside A.PAL, where
    // create_file would have matched the old one and emptied it.
    for (const char* name : {"a\\b.pal", "c:x.pal", "a.pal"}) {
        auto created = dos::create_entry({directory, name});
        ASSERT_TRUE(created.ok()) << name;
        std::ignore = dos::close_file(created.value);
        EXPECT_EQ(read_file(dir / "Pics" / name), "") << name;
    }
    EXPECT_EQ(read_file(dir / "Pics" / "A.PAL"), "A.PAL");
    // These are the two places the names would have led to as DOS paths, a\b.pal into the
    // directory "a" and c:x.pal to x.pal. Nothing may have been made there.
    EXPECT_FALSE(fs::exists(dir / "Pics" / "a" / "b.pal"));
    EXPECT_FALSE(fs::exists(dir / "Pics" / "x.pal"));
    // Both A.PAL and a.pal exist by now, yet neither is spelt A.pal, and an entry gets no second
    // try in another case. The directory itself was found, hence file_not_found and not
    // path_not_found.
    EXPECT_EQ(dos::open_entry({directory, "A.pal"}, dos::Access::read_only).failure, dos::Failure::file_not_found);
    EXPECT_EQ(dos::open_entry({dos_path(dir / "none"), "x.lbm"}, dos::Access::read_only).failure,
              dos::Failure::path_not_found);
    EXPECT_EQ(dos::create_entry({"D:\\", "x.pal"}).failure, dos::Failure::path_not_found);
}

TEST(Files, SeekSetsTheNextReadPosition) {
    tool_test::ScratchDir dir;
    write_file(dir / "data", "0123456789");
    auto opened = dos::open_file(dos_path(dir / "data"), dos::Access::read_write);
    ASSERT_TRUE(opened.ok());
    // The position counts from the start of the file: of ten bytes, 7 leaves "789". The second
    // seek starts from the beginning again, although the read before it has moved the position to
    // the end.
    EXPECT_EQ(dos::seek_file(opened.value, 7), dos::Failure::none);
    EXPECT_EQ(read_all(opened.value), "789");
    EXPECT_EQ(dos::seek_file(opened.value, 20), dos::Failure::none);  // beyond the end: reads nothing
    EXPECT_EQ(read_all(opened.value), "");
    std::ignore = dos::close_file(opened.value);
}

// The rule is called directly, with no file behind it. Pattern and name are each split at their
// last dot, and a row matches when the name fields match and the extension fields match, each pair
// on its own.
TEST(Wildcards, TheDosRuleOnNamesOfAnyLength) {
    struct Row {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A traced pair: "TITLE?" has six places for the five letters of TITLE, and the sixth "?"
    // meets the end of the field, which it accepts. "TIT?" has four, so its "?" takes the "L" and
    // the "E" is left over, which no place covers.
    const Row rows[] = {
        {"*.LBM", "title.lbm", true},          // letters compare without case
        {"*.lbm", "TITLE.LBM", true},
        {"*.LBM", "title.bbm", false},
        {"*.LBM", "title", false},             // no dot: an empty extension
        {"*.LBM", "MY.PIC.LBM", true},         // split at the last dot
        {"MY.*", "MY.PIC.LBM", false},         // name field "MY" against "MY.PIC"
        {"*.LBM", "TITLE.LBMX", false},        // the extension is not cut to three
        {"*.LBM", ".lbm", true},               // a dot file: empty name field
        {"*.LBM", "averyveryverylongname.lbm", true},
        {"T?TLE.LBM", "TITLE.LBM", true},      // ? takes one character
        {"TITLE?.LBM", "TITLE.LBM", true},     // ... or the end of the field
        {"TIT?.LBM", "TITLE.LBM", false},
        {"T*E.LBM", "TXYZ.LBM", true},         // * takes the rest of the field; what follows is ignored
        {"TITLE.L?M", "TITLE.LBM", true},
        {"TITLE.LB?", "TITLE.LB", true},
        {"TITLE.*", "TITLE", true},            // * also takes an empty field
        {"*", "TITLE", true},
        {"*", "TITLE.LBM", false},             // no extension in the pattern: only names without one
        {"*.*", "TITLE.LBM", true},
        {"TITLE.LBM", "TITLE.LBM.BAK", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(common::matches_wildcard(row.pattern, row.name), row.matches) << row.pattern << " against " << row.name;
}

// The one split of a bare name, at its last dot.
TEST(Wildcards, ANameIsSplitAtItsLastDot) {
    struct Row {
        const char* bare;
        const char* name;
        const char* extension;
    };
    // The extension keeps its dot, so name and extension put together give the bare name back.
    // That is what tells "TITLE." (extension ".") from "TITLE" (extension empty), and a name that
    // starts with its last dot has an empty name part.
    const Row rows[] = {
        {"TITLE.LBM", "TITLE", ".LBM"}, {"MY.PIC.LBM", "MY.PIC", ".LBM"}, {"TITLE", "TITLE", ""},
        {"TITLE.", "TITLE", "."},       {".hidden", "", ".hidden"},      {"*.LB?", "*", ".LB?"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        const common::DottedName split = common::split_at_last_dot(row.bare);
        EXPECT_EQ(split.name, row.name) << row.bare;
        EXPECT_EQ(split.extension, row.extension) << row.bare;
    }
}

// The DOS names a search reports, in order.
std::vector<std::string> found_names(const std::string& directory, const std::string& name,
                                     std::uint8_t attributes = dos::attribute::all) {
    std::vector<std::string> names;
    common::DirectorySearch search;
    // The search object holds the state between calls: find_first sets it up, match() is read
    // after each success, and find_next moves on. Any failure ends the list, so a missing
    // directory gives an empty list just as no match does; the numbers are tested separately.
    for (auto failure = search.find_first({directory, name}, attributes); !dos::failed(failure);
         failure = search.find_next())
        names.push_back(search.match().name + "=" + search.match().host_name);
    return names;
}

TEST(Search, MatchesInByteOrderOfTheHostNamesWithEveryKindOfEntry) {
    tool_test::ScratchDir dir;
    for (const char* name : {"b.lbm", "A.LBM", "a.lbm", ".hidden.lbm", "c.gif", "Mixed.Lbm"}) write_file(dir / name, "");
    fs::create_directory(dir / "sub.lbm");
    std::string directory = dos_path(dir.path()) + "/";
    // The order follows the host names and not the DOS names: "." (2Eh), "A" (41h), "M" (4Dh), "a"
    // (61h), "b", "s". That is why MIXED.LBM stands between the two entries reported as A.LBM.
    // c.gif fails the pattern, and the default mask lets the dot file and the directory in.
    EXPECT_EQ(found_names(directory, "*.lbm"),
              (std::vector<std::string>{".HIDDEN.LBM=.hidden.lbm", "A.LBM=A.LBM", "MIXED.LBM=Mixed.Lbm", "A.LBM=a.lbm",
                                        "B.LBM=b.lbm", "SUB.LBM=sub.lbm"}));
    // Hidden (dot) entries and directories only when the mask asks for them.
    EXPECT_EQ(found_names(directory, "*.LBM", dos::attribute::archive),
              (std::vector<std::string>{"A.LBM=A.LBM", "MIXED.LBM=Mixed.Lbm", "A.LBM=a.lbm", "B.LBM=b.lbm"}));
    // The directory part is taken apart at "\" as well, found whatever its case.
    fs::create_directory(dir / "Pics");
    write_file(dir / "Pics" / "one.bbm", "");
    EXPECT_EQ(found_names(directory + "PICS\\", "*.BBM"), (std::vector<std::string>{"ONE.BBM=one.bbm"}));
}

TEST(Search, NoMatchAndNoDirectoryAreFailures) {
    tool_test::ScratchDir dir;
    common::DirectorySearch search;
    // An existing directory without a match and a missing directory are told apart by their
    // failures. One search object is used throughout, so each find_first must start afresh, and
    // find_next after a failed start reports the end of the search.
    EXPECT_EQ(search.find_first({dos_path(dir.path()) + "/", "*.lbm"}), dos::Failure::no_more_files);
    EXPECT_EQ(search.find_first({dos_path(dir / "none") + "/", "*.lbm"}), dos::Failure::path_not_found);
    EXPECT_EQ(search.find_first({"D:\\", "*.LBM"}), dos::Failure::path_not_found);
    EXPECT_EQ(search.find_next(), dos::Failure::no_more_files);
}

TEST(Failures, HostConditionsGiveDosNumbers) {
    tool_test::ScratchDir dir;
    write_file(dir / "file.bin", "x");
    write_file(dir / "locked.bin", "x");
    fs::permissions(dir / "locked.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(dir / "folder");
    // Each link leads to the other, so following them never arrives at a file. The targets are
    // relative and resolve inside the scratch directory, and a link may be made before its target
    // exists.
    fs::create_symlink("loop.b", dir / "loop.a");
    fs::create_symlink("loop.a", dir / "loop.b");
    const std::string too_long(300, 'n');  // names on the host are at most 255 bytes
    struct Row {
        const char* name;
        std::uint16_t failure;
        std::uint16_t expected;
    };
    // Gives the DOS number of the outcome, 0 for success. A handle that was opened after all is
    // closed here, so that a wrong result is only a failed row and leaves no file open for the
    // rows after it.
    auto open_failure = [&](const std::string& name, dos::Access access) {
        auto opened = dos::open_file(dos_path(dir / name), access);
        if (opened.ok()) std::ignore = dos::close_file(opened.value);
        return dos::number_of(opened.failure);
    };
    auto create_failure = [&](const std::string& name) {
        auto created = dos::create_file(dos_path(dir / name));
        if (created.ok()) std::ignore = dos::close_file(created.value);
        return dos::number_of(created.failure);
    };
    // The calls run while the table is built, in the order written, as a braced list is evaluated
    // from left to right; the loop below only compares. Number 2 stands for a last name missing
    // from an existing directory, 3 for a path that cannot be followed to its end, and 5 for
    // something that exists but may not be used this way.
    const Row rows[] = {
        {"no such file", open_failure("missing.bin", dos::Access::read_only), 2},
        {"no such directory", open_failure("nowhere/x.bin", dos::Access::read_only), 3},
        {"a file as a directory", open_failure("file.bin/x.bin", dos::Access::read_only), 3},
        {"create in a missing directory", create_failure("nowhere/x.bin"), 3},
        {"a directory opened for reading", open_failure("folder", dos::Access::read_only), 5},
        {"a directory opened for writing", open_failure("folder", dos::Access::read_write), 5},
        {"a directory created over", create_failure("folder"), 5},
        // The read-only rule holds whoever runs the test, root included.
        {"a read-only file opened for writing", open_failure("locked.bin", dos::Access::read_write), 5},
        {"a read-only file created over", create_failure("locked.bin"), 5},
        {"a read-only file opened for reading", open_failure("locked.bin", dos::Access::read_only), 0},
        // A separator at the end names a directory, as DOS reads a name.
        {"a trailing / after a file's name, opened", open_failure("file.bin/", dos::Access::read_only), 3},
        {"a trailing / after a file's name, opened for writing", open_failure("file.bin/", dos::Access::read_write), 3},
        {"a trailing / after a file's name, created over", create_failure("file.bin/"), 3},
        {"a trailing backslash after a file's name, created over", create_failure("file.bin\\"), 3},
        {"a trailing / after a name that does not exist, opened", open_failure("missing.bin/", dos::Access::read_only), 3},
        {"a trailing / after a name that does not exist, created", create_failure("missing.bin/"), 3},
        {"a trailing / after a directory's name, created over", create_failure("folder/"), 5},
        {"a loop of symbolic links, opened", open_failure("loop.a", dos::Access::read_only), 3},
        {"a loop of symbolic links, created", create_failure("loop.a"), 3},
        {"a name longer than the host allows, opened", open_failure(too_long, dos::Access::read_only), 3},
        {"a name longer than the host allows, created", create_failure(too_long), 3},
    };
    for (const Row& row : rows) EXPECT_EQ(row.failure, row.expected) << row.name;
    // The refusal has to come before the file is emptied: a create that cut the file first and
    // then failed would give the right number and still lose the "x".
    EXPECT_EQ(read_file(dir / "locked.bin"), "x");
}

TEST(Failures, AFullDeviceIsAShortWrite) {
    // The path leads to /dev/full, a Linux device that opens normally but answers each write with
    // "no space left". It lets the test meet a full disk without filling one.
    auto full = dos::open_file("C:\\dev\\full", dos::Access::read_write);
    ASSERT_TRUE(full.ok());
    const std::byte bytes[4] = {};
    auto written = dos::write_file(full.value, bytes);
    EXPECT_EQ(written.failure, dos::Failure::disk_write_error);
    // None of the four bytes went out, and the count says so beside the failure.
    EXPECT_EQ(written.value, 0u);
    std::ignore = dos::close_file(full.value);
}

TEST(SameFile, LinksLeadToOneFile) {
    tool_test::ScratchDir dir;
    write_file(dir / "data.bin", "x");
    // Same contents as data.bin, so a comparison by contents would wrongly call the two one file.
    write_file(dir / "other.bin", "x");
    fs::create_symlink(dir / "data.bin", dir / "soft.bin");
    fs::create_hard_link(dir / "data.bin", dir / "hard.bin");
    EXPECT_TRUE(dos::same_existing_file(dos_path(dir / "data.bin"), dos_path(dir / "soft.bin")));
    // Two rules at once: DATA.BIN has to be found as data.bin first, and a hard link has a path of
    // its own that leads to no other name, so that only the file's identity can answer.
    EXPECT_TRUE(dos::same_existing_file(dos_path(dir / "DATA.BIN"), dos_path(dir / "hard.bin")));
    EXPECT_FALSE(dos::same_existing_file(dos_path(dir / "data.bin"), dos_path(dir / "other.bin")));
    // Even one name given twice is not the same existing file when nothing exists under it.
    EXPECT_FALSE(dos::same_existing_file(dos_path(dir / "missing.bin"), dos_path(dir / "missing.bin")));
}

TEST(Console, CodePage437ShownAsUtf8) {
    // Each of these single bytes becomes a character of three bytes in UTF-8, so the text grows
    // from 3 bytes to 9 and no caller can count on equal lengths.
    EXPECT_EQ(dos::cp437_to_utf8("\xB3\xC4\xD9"), "│─┘");
    // ASCII passes as it is, and so do CR, LF and TAB. The code page also has pictures for these
    // control codes, but turning them into pictures would break the lines of the output.
    EXPECT_EQ(dos::cp437_to_utf8("ab\r\n\t"), "ab\r\n\t");
    EXPECT_EQ(dos::cp437_to_utf8("\x80\xE1\xFF"), "Çß\u00A0");
}

}  // namespace
