// Path expansion with the drives injected, and the same-file comparison of
// the expanded names.
#include <gtest/gtest.h>

#include "common/path.hpp"

namespace {

using common::DriveState;
using common::expand_path;
using common::LetterCase;

// Drive C current with C:\WORK, drive D at its root, no other drive.
DriveState example_drives(std::string c_directory = "WORK") {
    DriveState drives;
    drives.current_drive = 'C';
    drives.directories['C' - 'A'] = c_directory;
    drives.directories['D' - 'A'] = "";
    return drives;
}

TEST(PathExpansion, Examples) {
    struct Row {
        const char* parameter;
        const char* expanded;
    };
    const Row rows[] = {
        {"out.inc", "C:\\WORK\\OUT.INC"},
        {"..\\tables\\.\\sin.inc", "C:\\TABLES\\SIN.INC"},
        {"\\..\\x.bin", "C:\\X.BIN"},
        {"x\\..\\..\\y", "C:\\Y"},
        {".\\a.bin", "C:\\WORK\\A.BIN"},
        {"C:", "C:\\WORK\\"},
        {"C:\\..", "C:\\"},
        {"d:song.s3m", "D:\\SONG.S3M"},
        {"Q:x", "Q:\\X"},  // no drive Q: only the first backslash
        // Beyond the examples:
        {"c:out.inc", "C:\\WORK\\OUT.INC"},        // the current drive named
        {"sub\\", "C:\\WORK\\SUB\\"},              // a trailing backslash stays
        {"...\\name.\\x", "C:\\WORK\\...\\NAME.\\X"},  // three dots, a name ending in a dot
        {"a\\\\b", "C:\\WORK\\A\\\\B"},            // the empty component stays
        {"a\\.", "C:\\WORK\\A"},                   // a last "." goes with its backslash
        {"\\..\\..\\..", "C:\\"},                  // never past the root
        {"\x81\x84name", "C:\\WORK\\\x81\x84NAME"},  // bytes from 80h keep their case
        {"", "C:\\WORK\\"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(expand_path(row.parameter, example_drives(), LetterCase::upper), row.expanded) << row.parameter;
}

TEST(PathExpansion, SlashSeparatesAndIsShownAsBackslash) {
    struct Row {
        const char* parameter;
        const char* expanded;
    };
    const Row rows[] = {
        {"./x.bin", "C:\\WORK\\X.BIN"},
        {"/tmp/x.bin", "C:\\TMP\\X.BIN"},
        {"sub/../y", "C:\\WORK\\Y"},
        {"d:/a/b", "D:\\A\\B"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(expand_path(row.parameter, example_drives(), LetterCase::upper), row.expanded) << row.parameter;
}

TEST(PathExpansion, RootAsCurrentDirectory) {
    EXPECT_EQ(expand_path("out.inc", example_drives(""), LetterCase::upper), "C:\\OUT.INC");
    EXPECT_EQ(expand_path("..\\out.inc", example_drives(""), LetterCase::upper), "C:\\OUT.INC");
}

TEST(PathExpansion, SpellingKeepsTheLettersAsTyped) {
    DriveState drives = example_drives("home\\Ann");
    EXPECT_EQ(expand_path("./Logo.Inc", drives, LetterCase::as_typed), "C:\\home\\Ann\\Logo.Inc");
    EXPECT_EQ(expand_path("sub\\..\\LOGO.inc", drives, LetterCase::as_typed), "C:\\home\\Ann\\LOGO.inc");
    common::FileName name = common::expand_file_name("Logo.Inc", drives);
    EXPECT_EQ(name.expanded, "C:\\HOME\\ANN\\LOGO.INC");
    EXPECT_EQ(name.spelling, "C:\\home\\Ann\\Logo.Inc");
}

// The same-file check compares the expanded names exactly.
TEST(SameFileCheck, NamesOfOneFileExpandAlike) {
    struct Row {
        const char* a;
        const char* b;
        bool same;
    };
    const Row rows[] = {
        {"logo.bin", "C:\\WORK\\LOGO.BIN", true},  // relative against absolute
        {"logo.bin", "LOGO.BIN", true},            // letter case
        {"logo.bin", ".\\logo.bin", true},         // a one-dot component
        {"logo.bin", "./logo.bin", true},          // the same with a slash
        {"logo.bin", "c:logo.bin", true},          // the current drive named
        {"logo.bin", "..\\work\\logo.bin", true},  // two dots
        {"logo.bin", "logo.bin\\", false},
        {"logo.bin", "logo.inc", false},
        {"logo.bin", "d:logo.bin", false},
    };
    for (const Row& row : rows) {
        bool same = expand_path(row.a, example_drives(), LetterCase::upper) ==
                    expand_path(row.b, example_drives(), LetterCase::upper);
        EXPECT_EQ(same, row.same) << row.a << " / " << row.b;
    }
}

}  // namespace
