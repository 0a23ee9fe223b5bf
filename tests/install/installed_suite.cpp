// Helpers of the tests of the installed suite.
#include "tests/install/installed_suite.hpp"

#include <algorithm>
#include <filesystem>

namespace installed_suite {

namespace fs = std::filesystem;

std::vector<BuiltProgram> built_programs() {
    std::vector<BuiltProgram> programs;
    std::string_view list = BUILT_PROGRAMS;
    while (!list.empty()) {
        std::string_view item = list.substr(0, list.find('|'));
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
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

::testing::AssertionResult tool_present(const std::string& path, const std::string& package) {
    std::error_code ignored;
    if (!path.empty() && fs::is_regular_file(path, ignored)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not found when the build was configured (\"" << path
                                         << "\"): install the Debian package " << package << " and configure again";
}

void install_into(const fs::path& prefix) {
    tool_test::shell("'" CMAKE_EXECUTABLE "' --install '" BUILD_DIR "' --prefix '" + prefix.string() + "'");
}

tool_test::Files listing(const fs::path& root) {
    tool_test::Files files = tool_test::snapshot(root);
    for (auto& [name, contents] : files) {
        fs::path path = root / name;
        if (fs::is_symlink(path) || !fs::is_regular_file(path)) continue;
        constexpr auto executable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        if ((fs::status(path).permissions() & executable) == executable) contents = "<program>";
    }
    return files;
}

tool_test::ToolResult run_man(const std::vector<std::string>& args, const std::string& locale, int width) {
    tool_test::ToolCase run{"man", {"LC_ALL=" + locale, "MANWIDTH=" + std::to_string(width), MAN_EXECUTABLE}, "", ""};
    run.args.insert(run.args.end(), args.begin(), args.end());
    tool_test::ScratchDir dir;
    return tool_test::run_tool(ENV_EXECUTABLE, run, dir.path());
}

}  // namespace installed_suite
