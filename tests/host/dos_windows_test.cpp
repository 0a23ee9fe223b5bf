// The DOS services of the Windows body, on a real scratch directory: the
// system's drives and letter case, UTF-8 names, the read-only and hidden
// attributes, the directory search by the suite's own wildcard rule, file
// identity, and the failure numbers. Fixtures are made with the system's
// own calls where std::filesystem has none (attributes).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <span>
#include <string_view>
#include <thread>
#include <tuple>

#include "common/search.hpp"
#include "host/dos.hpp"
#include "host/windows/wide_text.hpp"
#include "tests/support/tool_test.hpp"

#include <windows.h>

namespace {

namespace fs = std::filesystem;
using tool_test::read_file;
using tool_test::write_file;

// The UTF-8 DOS path of a host path.
std::string dos_path(const fs::path& path) { return dos::wide::to_utf8(path.wstring()); }

// The text starts at the handle's present position, so after a seek it is the rest of the file.
// The loop ends at the first read that gives 0 bytes, whether that is the end or a failure, and
// the handle is still open afterwards.
std::string read_all(dos::Handle handle) {
    std::string text;
    std::byte buffer[256];
    for (auto got = dos::read_file(handle, buffer); got.value > 0; got = dos::read_file(handle, buffer))
        text.append(reinterpret_cast<const char*>(buffer), got.value);
    return text;
}

// A failure to open comes back as text, such as "<failure 5>", so one EXPECT_EQ against the
// contents covers both steps and shows the DOS number when the file did not open. The handle is
// closed before the return.
std::string opened_contents(const std::string& path) {
    auto opened = dos::open_file(path, dos::Access::read_only);
    if (!opened.ok()) return "<failure " + std::to_string(dos::number_of(opened.failure)) + ">";
    std::string text = read_all(opened.value);
    std::ignore = dos::close_file(opened.value);
    return text;
}

// SetFileAttributesW replaces the whole set, so the present attributes are read first and the new
// ones added to them. A failed ASSERT leaves this helper only, not the test that called it.
void add_attributes(const fs::path& path, DWORD attributes) {
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), ::GetFileAttributesW(path.c_str()) | attributes)) << path;
}

// For a missing file the system returns INVALID_FILE_ATTRIBUTES, which has all bits set, so a test
// of a single bit means something only when the file is known to exist.
DWORD attributes_of(const fs::path& path) { return ::GetFileAttributesW(path.c_str()); }

// A drive letter with nothing behind it.
char missing_drive() {
    // Tries Y down to E and takes the first letter without a root directory. The result is 0 when
    // all of them are in use, which is no drive letter and must not go into a path.
    for (char letter = 'Y'; letter > 'D'; --letter)
        if (!fs::exists(std::string{letter, ':', '\\'})) return letter;
    return 0;
}

TEST(WideText, Utf8AndUtf16BothWaysWithoutLoss) {
    // The names cover one, two, three and four bytes per character in UTF-8; U+1F600 is also a
    // pair of units in UTF-16. The last one holds half of such a pair alone, which Windows accepts
    // in a file name though strict UTF-8 has no form for it, so it has to survive the way there
    // and back.
    const std::wstring names[] = {L"logo.bin", L"Gr\u00FC\u00DFe.bin", L"\u2500\u2502.inc", L"\U0001F600.bin",
                                  std::wstring{L'a', wchar_t(0xD800), L'b'}};
    for (const std::wstring& name : names) EXPECT_EQ(dos::wide::to_utf16(dos::wide::to_utf8(name)), name);
    EXPECT_EQ(dos::wide::to_utf8(L"Gr\u00FC\u00DFe"), "Gr\xC3\xBC\xC3\x9F" "e");
    // Bytes that are no UTF-8 never become another valid name's letters.
    EXPECT_EQ(dos::wide::to_utf16("a\xFF" "b"), (std::wstring{L'a', wchar_t(0xFFFD), L'b'}));
}

TEST(Drives, TheSystemsOwnDrivesAndCurrentDirectories) {
    const std::wstring here = fs::current_path().wstring();
    ASSERT_GE(here.size(), 3u);
    // The test counts on a current directory of the form C:\..., since the steps below take the
    // letter from place 0 and cut three characters. On a network path without a drive letter it
    // stops here.
    ASSERT_EQ(here[1], L':');
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(here[0])));
    EXPECT_EQ(dos::current_drive(), drive);
    // Cuts the drive, the colon and the first separator: C:\work\x leaves work\x, the form in
    // which DOS gives a current directory.
    std::string expected = dos::wide::to_utf8(std::wstring_view(here).substr(3));
    EXPECT_EQ(dos::current_directory(drive), expected);
    EXPECT_EQ(dos::current_directory(static_cast<char>(std::tolower(drive))), expected);

    const char missing = missing_drive();
    ASSERT_NE(missing, 0);
    EXPECT_EQ(dos::current_directory(missing), std::nullopt);
    EXPECT_EQ(dos::open_file(std::string{missing, ':', '\\'} + "X.BIN", dos::Access::read_only).failure,
              dos::Failure::path_not_found);
    // Here no separator follows the colon, so the name is relative to the current directory of
    // that drive. It has to fail in the same way as the path from the root above.
    EXPECT_EQ(dos::create_file(std::string{missing, ':'} + "X.INC").failure, dos::Failure::path_not_found);
}

TEST(Names, TheFileSystemComparesLetterCaseAndNewNamesAreSpeltAsTyped) {
    tool_test::ScratchDir dir;
    fs::create_directory(dir / "Sub");
    write_file(dir / "Sub" / "Logo.Bin", "logo");
    // The directory and the file are both typed in another case, once with "\" and once with "/"
    // between them, as either one separates.
    EXPECT_EQ(opened_contents(dos_path(dir.path()) + "\\SUB\\LOGO.BIN"), "logo");
    EXPECT_EQ(opened_contents(dos_path(dir.path()) + "/sub/logo.bin"), "logo");

    write_file(dir / "logo.inc", "old");
    // The file is emptied but keeps the spelling it had: the listing below expects logo.inc and no
    // LOGO.INC.
    auto replaced = dos::create_file(dos_path(dir / "LOGO.INC"));
    ASSERT_TRUE(replaced.ok());
    std::ignore = dos::close_file(replaced.value);
    auto created = dos::create_file(dos_path(dir.path()) + "\\sub\\New.Inc");
    ASSERT_TRUE(created.ok());
    std::ignore = dos::close_file(created.value);

    std::vector<std::string> names;
    // The walk goes down into Sub, and generic_string writes "/" between the parts. Sorting puts
    // "Sub" before "logo.inc", as capitals come first in byte order.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        names.push_back(entry.path().lexically_relative(dir.path()).generic_string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Sub", "Sub/Logo.Bin", "Sub/New.Inc", "logo.inc"}));
    EXPECT_EQ(read_file(dir / "logo.inc"), "");
}

TEST(Names, TravelAsUtf8AndReachTheSystemAsUtf16) {
    tool_test::ScratchDir dir;
    const std::string name = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x94\x80.bin";  // "Grüße ─.bin"
    auto created = dos::create_file(dos_path(dir.path()) + "\\" + name);
    ASSERT_TRUE(created.ok());
    const std::string bytes = "\x00\x01\r\n\x1A\xFF";
    EXPECT_EQ(dos::write_file(created.value, std::as_bytes(std::span(bytes.data(), bytes.size()))).value, bytes.size());
    std::ignore = dos::close_file(created.value);
    // Every byte as written: no text mode anywhere.
    EXPECT_EQ(read_file(dir.path() / fs::path(L"Gr\u00FC\u00DFe \u2500.bin")), bytes);

    common::DirectorySearch search;
    ASSERT_EQ(search.find_first({dos_path(dir.path()) + "\\", "*.BIN"}), dos::Failure::none);
    // The host name comes back byte for byte as it was given to create_file, after a trip through
    // UTF-16 in both directions.
    EXPECT_EQ(search.match().host_name, name);
    // In the DOS name only the letters a-z turn into capitals. The bytes of the other characters
    // stay as they are, so "e" becomes "E" while the letters before it do not change.
    EXPECT_EQ(search.match().name, "GR\xC3\xBC\xC3\x9F" "E \xE2\x94\x80.BIN");
}

TEST(Names, APathBeyondTheSystemsLimitIsNeverCut) {
    tool_test::ScratchDir dir;
    // The "\\?\" form lifts the system's usual limit of 260 characters. The test uses it for its
    // own calls, while dos_deep holds the same path without it, which is what the DOS services are
    // given.
    std::vector<std::wstring> levels{L"\\\\?\\" + dir.path().wstring()};
    std::string dos_deep = dos_path(dir.path());
    // Eight levels of a separator and 40 letters add 328 characters to the scratch path, enough to
    // pass the limit wherever the scratch directory lies. They are made one by one, as
    // CreateDirectoryW makes no missing parents.
    for (int level = 0; level < 8; ++level) {
        const std::wstring part(40, static_cast<wchar_t>(L'a' + level));
        levels.push_back(levels.back() + L"\\" + part);
        dos_deep += '\\';
        dos_deep += dos::wide::to_utf8(part);
        ASSERT_TRUE(::CreateDirectoryW(levels.back().c_str(), nullptr)) << level;
    }
    const std::wstring& deep = levels.back();
    ASSERT_GT(dos_deep.size(), 300u);
    auto created = dos::create_file(dos_deep + "\\long.inc");
    ASSERT_TRUE(created.ok()) << dos::number_of(created.failure);
    std::ignore = dos::close_file(created.value);
    // The file is looked up by its full path in the system's long form, so one made under a
    // shortened path would not be found here.
    EXPECT_NE(attributes_of(deep + L"\\long.inc"), INVALID_FILE_ATTRIBUTES);
    // Removed here: the scratch clean-up has no "\\?\" form.
    EXPECT_TRUE(::DeleteFileW((deep + L"\\long.inc").c_str()));
    // Goes from the deepest level up, because RemoveDirectoryW takes only empty directories. It
    // stops before level 0, the scratch directory itself, which ScratchDir made.
    for (std::size_t level = levels.size() - 1; level > 0; --level) EXPECT_TRUE(::RemoveDirectoryW(levels[level].c_str()));
}

TEST(Attributes, TheReadOnlyAttributeRefusesWritingAndCreatingOver) {
    tool_test::ScratchDir dir;
    write_file(dir / "logo.inc", "keep");
    // The attribute is taken off again at the end of the test, since DeleteFileW refuses a
    // read-only file.
    add_attributes(dir / "logo.inc", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(dos::open_file(dos_path(dir / "logo.inc"), dos::Access::read_write).failure, dos::Failure::access_denied);
    EXPECT_EQ(dos::create_file(dos_path(dir / "logo.inc")).failure, dos::Failure::access_denied);
    // Reading is still allowed, and the contents show that the refused create did not empty the
    // file before it failed.
    EXPECT_EQ(opened_contents(dos_path(dir / "logo.inc")), "keep");
    ::SetFileAttributesW((dir / "logo.inc").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Attributes, ReplacingAHiddenOrSystemFileKeepsItsAttributes) {
    tool_test::ScratchDir dir;
    write_file(dir / "secret.inc", "old contents");
    // Windows itself refuses to create over a hidden or system file with CREATE_ALWAYS unless the
    // call names the same attributes. The DOS service has to succeed here all the same.
    add_attributes(dir / "secret.inc", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    auto replaced = dos::create_file(dos_path(dir / "SECRET.INC"));
    ASSERT_TRUE(replaced.ok()) << dos::number_of(replaced.failure);
    std::ignore = dos::write_file(replaced.value, std::as_bytes(std::span("new", 3)));
    std::ignore = dos::close_file(replaced.value);
    // The old text must be gone and not just written over from the start, which would leave "new
    // contents".
    EXPECT_EQ(read_file(dir / "secret.inc"), "new");
    const DWORD kept = attributes_of(dir / "secret.inc");
    EXPECT_TRUE(kept & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(kept & FILE_ATTRIBUTE_SYSTEM);
    ::SetFileAttributesW((dir / "secret.inc").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Search, ListsTheDirectoryAndMatchesByTheSuitesOwnRule) {
    tool_test::ScratchDir dir;
    // TITLE.LBMX is there because the system's own search may also compare a pattern with a file's
    // short 8.3 name, where the extension is cut to three letters. Under the rule tested here,
    // *.LBM must not find it.
    for (const char* name : {"title.lbm", "TITLE.LBMX", "b.LBM", "My.Pic.lbm", "notes.txt", "hidden.lbm"})
        write_file(dir / name, "x");
    fs::create_directory(dir / "dir.lbm");
    add_attributes(dir / "hidden.lbm", FILE_ATTRIBUTE_HIDDEN);
    add_attributes(dir / "b.LBM", FILE_ATTRIBUTE_READONLY);
    // The attributes are reduced to the three that matter here, so that others the system sets by
    // itself, such as archive on a new file, do not disturb the comparison.
    struct Match {
        std::string name;
        std::string host_name;
        bool read_only;
        bool hidden;
        bool directory;
        bool operator==(const Match&) const = default;
    };
    const std::string base = dos_path(dir.path()) + "\\";
    // Runs one search to its end and notes each match as it comes, so the order counts as well.
    // With mask 0 the hidden file and the directory are left out, while the read-only file is
    // still found and only marked as such.
    auto matches_of = [&](const std::string& name, std::uint8_t mask) {
        std::vector<Match> found;
        common::DirectorySearch search;
        for (auto failure = search.find_first({base, name}, mask); !dos::failed(failure); failure = search.find_next()) {
            const common::SearchMatch& entry = search.match();
            found.push_back({entry.name, entry.host_name, (entry.attributes & dos::attribute::read_only) != 0,
                             (entry.attributes & dos::attribute::hidden) != 0,
                             (entry.attributes & dos::attribute::directory) != 0});
        }
        return found;
    };
    // Byte order of the host names: capitals first.
    EXPECT_EQ(matches_of("*.LBM", 0),
              (std::vector<Match>{{"MY.PIC.LBM", "My.Pic.lbm", false, false, false},
                                  {"B.LBM", "b.LBM", true, false, false},
                                  {"TITLE.LBM", "title.lbm", false, false, false}}));
    // With every attribute asked for, the directory and the hidden file join the list at their
    // places by host name: M, b, d, h, t.
    EXPECT_EQ(matches_of("*.lbm", dos::attribute::all),
              (std::vector<Match>{{"MY.PIC.LBM", "My.Pic.lbm", false, false, false},
                                  {"B.LBM", "b.LBM", true, false, false},
                                  {"DIR.LBM", "dir.lbm", false, false, true},
                                  {"HIDDEN.LBM", "hidden.lbm", false, true, false},
                                  {"TITLE.LBM", "title.lbm", false, false, false}}));
    // The "?" stands for the "I" in both names, and "*" takes an extension of four letters as well
    // as one of three. "T" (54h) sorts before "t" (74h), so TITLE.LBMX comes first.
    EXPECT_EQ(matches_of("T?TLE.*", 0),
              (std::vector<Match>{{"TITLE.LBMX", "TITLE.LBMX", false, false, false},
                                  {"TITLE.LBM", "title.lbm", false, false, false}}));
    common::DirectorySearch search;
    EXPECT_EQ(search.find_first({base, "*.PCX"}, 0), dos::Failure::no_more_files);
    EXPECT_EQ(search.find_first({base + "nodir\\", "*.LBM"}, 0), dos::Failure::path_not_found);
    ::SetFileAttributesW((dir / "b.LBM").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SameFile, TwoNamesOfOneFileByItsIdentity) {
    tool_test::ScratchDir dir;
    write_file(dir / "logo.bin", "logo");
    // It holds the same text as logo.bin, so equal contents alone must not make two files one.
    write_file(dir / "other.bin", "logo");
    fs::create_hard_link(dir / "logo.bin", dir / "hard.bin");
    fs::create_directory(dir / "sub");
    const std::string base = dos_path(dir.path()) + "\\";
    EXPECT_TRUE(dos::same_existing_file(base + "logo.bin", base + "LOGO.BIN"));
    EXPECT_TRUE(dos::same_existing_file(base + "logo.bin", base + "hard.bin"));
    // The detour through sub and back spells a different path to the same file, so a comparison of
    // the two texts would give the wrong answer.
    EXPECT_TRUE(dos::same_existing_file(base + "logo.bin", base + "sub\\..\\logo.bin"));
    EXPECT_FALSE(dos::same_existing_file(base + "logo.bin", base + "other.bin"));
    EXPECT_FALSE(dos::same_existing_file(base + "logo.bin", base + "missing.bin"));
}

TEST(Failures, Win32NumbersAsDosNumbers) {
    tool_test::ScratchDir dir;
    // A directory with a name like a file's: nothing in the path gives it away, and the failure
    // has to come from what lies there.
    fs::create_directory(dir / "data.bin");
    write_file(dir / "logo.bin", "logo");
    const std::string base = dos_path(dir.path()) + "\\";
    EXPECT_EQ(dos::open_file(base + "missing.bin", dos::Access::read_only).failure, dos::Failure::file_not_found);
    EXPECT_EQ(dos::open_file(base + "nodir\\x.bin", dos::Access::read_only).failure, dos::Failure::path_not_found);
    EXPECT_EQ(dos::open_file(base + "data.bin", dos::Access::read_only).failure, dos::Failure::access_denied);
    EXPECT_EQ(dos::create_file(base + "data.bin").failure, dos::Failure::access_denied);
    // Windows allows no "|" in a file name. DOS has no number for a bad name in this table, so it
    // counts as a path that cannot be found.
    EXPECT_EQ(dos::create_file(base + "bad|name.inc").failure, dos::Failure::path_not_found);
    // A separator at the end names a directory, as DOS reads a name.
    EXPECT_EQ(dos::open_file(base + "logo.bin\\", dos::Access::read_only).failure, dos::Failure::path_not_found);
    EXPECT_EQ(dos::create_file(base + "logo.bin\\").failure, dos::Failure::path_not_found);
    EXPECT_EQ(dos::open_file(base + "missing.bin\\", dos::Access::read_only).failure, dos::Failure::path_not_found);
    EXPECT_EQ(dos::create_file(base + "missing.bin/").failure, dos::Failure::path_not_found);
    // Unlike the names above, this one does lead to a directory, so the separator at its end is
    // right and the create fails as it does without it: access denied.
    EXPECT_EQ(dos::create_file(base + "data.bin\\").failure, dos::Failure::access_denied);

    // A sharing violation (another program's handle that shares nothing)
    // is DOS's access denied.
    HANDLE exclusive = ::CreateFileW((dir / "logo.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The whole check rests on this handle. Without it nothing would keep the open below from
    // succeeding.
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(dos::open_file(base + "logo.bin", dos::Access::read_only).failure, dos::Failure::access_denied);
    ::CloseHandle(exclusive);
}

// A file being written may be read meanwhile; a second writer (another
// run) waits until the first has closed it before its old text goes, then
// writes its own.
TEST(Files, ASecondWriterWaitsForTheFirstToCloseTheFile) {
    tool_test::ScratchDir dir;
    const std::string out = dos_path(dir / "out.inc");
    // The handle stays open through most of the test; it is what the second writer has to wait
    // for.
    auto first = dos::create_file(out);
    ASSERT_TRUE(first.ok());
    const std::string first_text = "first\r\n";
    ASSERT_TRUE(dos::write_file(first.value, std::as_bytes(std::span(first_text))).ok());
    // A reader gets in beside the writer and sees what has been written so far. It is closed again
    // before the second writer starts, so that only the first writer stands in the way.
    auto reading = dos::open_file(out, dos::Access::read_only);
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(read_all(reading.value), first_text);
    std::ignore = dos::close_file(reading.value);

    // Set in one thread and read in the other, hence atomic. The thread uses it and the path by
    // reference, so both have to live until the join.
    std::atomic<bool> created = false;
    std::thread second([&] {
        auto opened = dos::create_file(out);
        // Set as soon as create_file returns, with or without success, so a second writer that
        // gave up at once is noticed as well as one that got in.
        created = true;
        if (!opened.ok()) return;
        // The string_view leaves out the closing NUL of the literal and gives 8 bytes. A span over
        // the literal itself would write a ninth.
        std::ignore = dos::write_file(opened.value, std::as_bytes(std::span(std::string_view("second\r\n"))));
        std::ignore = dos::close_file(opened.value);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // EXPECT and not ASSERT until the join: leaving the test with the thread still running would
    // destroy a joinable std::thread, which ends the whole program.
    EXPECT_FALSE(created) << "the second writer did not wait";
    // The first text is still whole, so the waiting writer has not emptied the file ahead of its
    // turn.
    EXPECT_EQ(opened_contents(out), first_text);
    // The close has to come before the join, as the second writer waits for the first handle and
    // the join waits for the second writer.
    std::ignore = dos::close_file(first.value);
    second.join();
    EXPECT_TRUE(created);
    EXPECT_EQ(read_file(dir / "out.inc"), "second\r\n");
}

TEST(Entries, AFoundEntryIsOpenedAndNamedByItsOwnSpelling) {
    tool_test::ScratchDir dir;
    fs::create_directory(dir / "Art");
    write_file(dir / "Art" / "my pic.lbm", "picture");
    // The directory is spelt in another case and has no separator at its end. The search needs one
    // added before the pattern, while open_entry and create_entry take directory and name apart.
    const std::string art = dos_path(dir.path()) + "\\ART";
    common::DirectorySearch search;
    ASSERT_EQ(search.find_first({art + "\\", "*.LBM"}, 0), dos::Failure::none);
    // The entry is opened by host_name, the spelling on the disk, and not by the DOS name in
    // capitals that the match also carries.
    auto opened = dos::open_entry({art, search.match().host_name}, dos::Access::read_write);
    ASSERT_TRUE(opened.ok()) << dos::number_of(opened.failure);
    EXPECT_EQ(read_all(opened.value), "picture");
    EXPECT_FALSE(dos::is_stream(opened.value));
    std::ignore = dos::close_file(opened.value);
    auto created = dos::create_entry({art, "my pic.pal"});
    ASSERT_TRUE(created.ok()) << dos::number_of(created.failure);
    std::ignore = dos::close_file(created.value);
    EXPECT_TRUE(fs::exists(dir / "Art" / "my pic.pal"));
    EXPECT_EQ(dos::open_entry({art, "none.lbm"}, dos::Access::read_only).failure, dos::Failure::file_not_found);
    const char missing = missing_drive();
    EXPECT_EQ(dos::create_entry({std::string{missing, ':', '\\'}, "x.pal"}).failure, dos::Failure::path_not_found);
}

TEST(Files, SizeSeekAndTheNulDevice) {
    tool_test::ScratchDir dir;
    write_file(dir / "logo.bin", "0123456789");
    auto opened = dos::open_file(dos_path(dir / "logo.bin"), dos::Access::read_write);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(dos::file_size(opened.value).value, 10u);
    EXPECT_FALSE(dos::failed(dos::seek_file(opened.value, 7)));
    EXPECT_EQ(read_all(opened.value), "789");
    std::ignore = dos::close_file(opened.value);

    // NUL is a device in DOS and in Windows, so no file of that name is made. It accepts all four
    // bytes and keeps none, which is why the write counts 4 and the size stays 0.
    auto device = dos::create_file("NUL");
    ASSERT_TRUE(device.ok());
    EXPECT_EQ(dos::write_file(device.value, std::as_bytes(std::span("gone", 4))).value, 4u);
    EXPECT_EQ(dos::file_size(device.value).value, 0u);
    // The device counts as a stream, where an ordinary file does not, as the test of a found entry
    // above shows.
    EXPECT_TRUE(dos::is_stream(device.value));
    std::ignore = dos::close_file(device.value);
}

}  // namespace
