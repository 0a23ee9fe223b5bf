// The DOS services on this host, on a real scratch directory: drive and
// current directory, names found whatever their letter case, the
// read-only rule, and the failure numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "host/dos.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::read_file;
using tool_test::write_file;

// A DOS path for a host path: drive C: over the host root, "/" separating.
std::string dos_path(const fs::path& path) { return "C:" + path.string(); }

std::string read_all(dos::Handle handle) {
    std::string text;
    std::byte buffer[256];
    for (auto got = dos::read_file(handle, buffer); got.value > 0; got = dos::read_file(handle, buffer))
        text.append(reinterpret_cast<const char*>(buffer), got.value);
    return text;
}

TEST(Drives, OneDriveCOverTheHostRoot) {
    EXPECT_EQ(dos::current_drive(), 'C');
    std::string expected = fs::current_path().string().substr(1);
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(dos::current_directory('C'), expected);
    EXPECT_EQ(dos::current_directory('c'), expected);
    EXPECT_EQ(dos::current_directory('D'), std::nullopt);
    EXPECT_EQ(dos::open_file("D:\\X.BIN", dos::Access::read_only).failure, dos::failure::path_not_found);
}

TEST(Names, FoundWhateverTheirLetterCaseAndNewOnesSpeltAsGiven) {
    tool_test::ScratchDir dir;
    fs::create_directory(dir / "Sub");
    write_file(dir / "Sub" / "Logo.Bin", "logo");
    auto opened = dos::open_file(dos_path(dir / "SUB" / "LOGO.BIN"), dos::Access::read_only);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(read_all(opened.value), "logo");
    dos::close_file(opened.value);

    // An existing file in another case is the one created over.
    write_file(dir / "logo.inc", "old");
    auto replaced = dos::create_file(dos_path(dir / "LOGO.INC"));
    ASSERT_TRUE(replaced.ok());
    dos::close_file(replaced.value);
    EXPECT_EQ(read_file(dir / "logo.inc"), "");
    EXPECT_FALSE(fs::exists(dir / "LOGO.INC"));

    auto created = dos::create_file(dos_path(dir / "sub" / "New.Inc"));
    ASSERT_TRUE(created.ok());
    dos::close_file(created.value);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "Sub")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Logo.Bin", "New.Inc"}));
}

TEST(Names, AnExactSpellingWinsThenTheFirstInByteOrder) {
    tool_test::ScratchDir dir;
    write_file(dir / "ab", "lower");
    write_file(dir / "AB", "upper");
    write_file(dir / "aB", "mixed");
    struct Row {
        const char* typed;
        const char* contents;
    };
    const Row rows[] = {{"ab", "lower"}, {"aB", "mixed"}, {"Ab", "upper"}};
    for (const Row& row : rows) {
        auto opened = dos::open_file(dos_path(dir / row.typed), dos::Access::read_only);
        ASSERT_TRUE(opened.ok()) << row.typed;
        EXPECT_EQ(read_all(opened.value), row.contents) << row.typed;
        dos::close_file(opened.value);
    }
}

TEST(Failures, HostConditionsGiveDosNumbers) {
    tool_test::ScratchDir dir;
    write_file(dir / "file.bin", "x");
    write_file(dir / "locked.bin", "x");
    fs::permissions(dir / "locked.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(dir / "folder");
    struct Row {
        const char* name;
        std::uint16_t failure;
        std::uint16_t expected;
    };
    auto open_failure = [&](const char* name, dos::Access access) {
        auto opened = dos::open_file(dos_path(dir / name), access);
        if (opened.ok()) dos::close_file(opened.value);
        return opened.failure;
    };
    auto create_failure = [&](const char* name) {
        auto created = dos::create_file(dos_path(dir / name));
        if (created.ok()) dos::close_file(created.value);
        return created.failure;
    };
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
    };
    for (const Row& row : rows) EXPECT_EQ(row.failure, row.expected) << row.name;
    EXPECT_EQ(read_file(dir / "locked.bin"), "x");
}

TEST(Failures, AFullDeviceIsAShortWrite) {
    auto full = dos::open_file("C:\\dev\\full", dos::Access::read_write);
    ASSERT_TRUE(full.ok());
    const std::byte bytes[4] = {};
    auto written = dos::write_file(full.value, bytes);
    EXPECT_EQ(written.failure, dos::failure::disk_full);
    EXPECT_EQ(written.value, 0u);
    dos::close_file(full.value);
}

TEST(SameFile, LinksLeadToOneFile) {
    tool_test::ScratchDir dir;
    write_file(dir / "data.bin", "x");
    write_file(dir / "other.bin", "x");
    fs::create_symlink(dir / "data.bin", dir / "soft.bin");
    fs::create_hard_link(dir / "data.bin", dir / "hard.bin");
    EXPECT_TRUE(dos::same_existing_file(dos_path(dir / "data.bin"), dos_path(dir / "soft.bin")));
    EXPECT_TRUE(dos::same_existing_file(dos_path(dir / "DATA.BIN"), dos_path(dir / "hard.bin")));
    EXPECT_FALSE(dos::same_existing_file(dos_path(dir / "data.bin"), dos_path(dir / "other.bin")));
    EXPECT_FALSE(dos::same_existing_file(dos_path(dir / "missing.bin"), dos_path(dir / "missing.bin")));
}

TEST(Console, CodePage437ShownAsUtf8) {
    EXPECT_EQ(dos::cp437_to_utf8("\xB3\xC4\xD9"), "│─┘");
    EXPECT_EQ(dos::cp437_to_utf8("ab\r\n\t"), "ab\r\n\t");
    EXPECT_EQ(dos::cp437_to_utf8("\x80\xE1\xFF"), "Çß\u00A0");
}

}  // namespace
