// Helpers of the tests of the installed suite.
#include "tests/install/installed_suite.hpp"

#include <algorithm>
#include <filesystem>

namespace installed_suite {

namespace fs = std::filesystem;

// Splits BUILT_PROGRAMS, a list of NAME=path items parted by '|': "A=/x|B=/y" gives {A, /x} and
// {B, /y}, in that order. An empty list gives no programs.
std::vector<BuiltProgram> built_programs() {
    std::vector<BuiltProgram> programs;
    std::string_view list = BUILT_PROGRAMS;
    while (!list.empty()) {
        std::string_view item = list.substr(0, list.find('|'));
        // The last item has no '|' after it, so item.size() + 1 would pass the end of the list;
        // remove_prefix is undefined beyond the size, hence the min.
        list.remove_prefix(std::min(list.size(), item.size() + 1));
        auto equals = item.find('=');
        programs.push_back({std::string(item.substr(0, equals)), std::string(item.substr(equals + 1))});
    }
    return programs;
}

std::optional<std::string> built_program(const std::string& name) {
    for (const BuiltProgram& program : built_programs())
        if (program.name == name) return program.path;
    return std::nullopt;
}

std::string lower_case(const std::string& name) {
    std::string lower = name;
    // Changes only A to Z, whatever the locale; digits stay, so DATA2SRC becomes data2src.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

::testing::AssertionResult tool_present(const std::string& path, const std::string& package) {
    // With an error_code, is_regular_file returns false on a failure instead of throwing.
    std::error_code ignored;
    if (!path.empty() && fs::is_regular_file(path, ignored)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not found when the build was configured (\"" << path
                                         << "\"): install the Debian package " << package << " and configure again";
}

void install_into(const fs::path& prefix) {
    tool_test::shell("'" CMAKE_EXECUTABLE "' --install '" BUILD_DIR "' --prefix '" + prefix.string() + "'");
}

// Compresses nothing: it only marks the plain text, so expected and installed files compare by
// their contents and not by the compressor's exact bytes.
std::string gzip_of(const std::string& text) { return "<gzip -9n of>" + text; }

namespace {

// A compressed file as gzip_of shows it, when it is compressed as Debian
// wants: its header (RFC 1952) without name (flags, byte 3) or time stamp
// (bytes 4 to 7), the best compression (byte 8 is 2).
std::string gzip_contents(const fs::path& file) {
    std::string bytes = tool_test::read_file(file);
    // The length test comes first because bytes 3 to 8 are read below.
    if (bytes.size() < 10 || bytes.compare(0, 3, "\x1F\x8B\x08") != 0) return "<not gzip>";
    if (bytes[3] != 0 || bytes.compare(4, 4, std::string(4, '\0')) != 0) return "<gzip with a name or time stamp>";
    if (bytes[8] != 2) return "<gzip not of -9>";
    return gzip_of(tool_test::shell("gzip -dc '" + file.string() + "'"));
}

}  // namespace

tool_test::Files listing(const fs::path& root) {
    tool_test::Files files = tool_test::snapshot(root);
    for (auto& [name, contents] : files) {
        fs::path path = root / name;
        // Links are passed over first, since is_regular_file and status follow them: a link to a
        // program would otherwise be shown as "<program>" and its target never compared.
        if (fs::is_symlink(path) || !fs::is_regular_file(path)) continue;
        constexpr auto executable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        // All three execute bits must be set; a file that only its owner may run keeps its
        // contents and so differs from the expected "<program>".
        if ((fs::status(path).permissions() & executable) == executable) contents = "<program>";
        else if (path.extension() == ".gz") contents = gzip_contents(path);
    }
    return files;
}

fs::path debian_package(const fs::path& work) {
    tool_test::shell("'" CPACK_EXECUTABLE "' -G DEB --config '" BUILD_DIR "/CPackConfig.cmake' -B '" +
                     (work / "package").string() + "'");
    std::vector<fs::path> packages;
    for (const auto& entry : fs::directory_iterator(work / "package"))
        if (entry.path().extension() == ".deb") packages.push_back(entry.path());
    if (packages.size() == 1) return packages[0];
    // The failure is not fatal here, so the caller must check for the empty path.
    ADD_FAILURE() << "cpack made " << packages.size() << " packages, not one";
    return {};
}

tool_test::ToolResult run_man(const std::vector<std::string>& args, const std::string& locale, int width) {
    // env takes the settings before the program's path; the arguments for man follow them.
    tool_test::ToolCase run{"man", {"LC_ALL=" + locale, "MANWIDTH=" + std::to_string(width), MAN_EXECUTABLE}, "", ""};
    run.args.insert(run.args.end(), args.begin(), args.end());
    tool_test::ScratchDir dir;
    return tool_test::run_tool(ENV_EXECUTABLE, run, dir.path());
}

}  // namespace installed_suite
