// What the end-to-end and the unit tests share on every host: scratch
// directories, file helpers, escaped text and snapshots of a directory.
#include "tests/support/tool_test.hpp"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace tool_test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    // A new name below the temporary directory ($TMPDIR), made only if no
    // entry has it yet, as mkdtemp does.
    std::random_device seed;
    std::mt19937 generator(seed());
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "tooltest.";
        for (int i = 0; i < 6; ++i) name += letters[generator() % letters.size()];
        fs::path candidate = fs::temp_directory_path() / name;
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            path_ = fs::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch directory");
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Read-only entries left by a test must not stop the clean-up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow,
                                     ignored);
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string random_bytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string escaped(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c == '\r') text += "\\r";
        else if (c == '\n') text += "\\n\n";
        else if (c == '\t') text += "\\t";
        else if (c == '\\') text += "\\\\";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        } else text += static_cast<char>(c);
    }
    return text;
}

Files snapshot(const fs::path& dir) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Lexically: a link must keep its own name, not take its target's.
        std::string name = entry.path().lexically_relative(dir).string();
        if (entry.is_symlink()) files[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else if (entry.is_directory()) files[name] = "<directory>";
        else files[name] = read_file(entry.path());
    }
    return files;
}

std::string describe(const Files& files) {
    std::string text;
    for (const auto& [name, bytes] : files) text += name + ": " + escaped(bytes) + "\n";
    return text;
}

ToolCase in_dir(ToolCase row, const fs::path& dir) {
    // The drive the scratch directory is on, as the programs see it: the
    // POSIX host's one drive, or Wine's drive over the host root.
    const char drive = host_under_test == Host::windows ? 'Z' : 'C';
    auto replace_all = [](std::string& arg, std::string_view mark, const std::string& text) {
        for (auto at = arg.find(mark); at != std::string::npos; at = arg.find(mark, at + text.size()))
            arg.replace(at, mark.size(), text);
    };
    for (std::string& arg : row.args) {
        replace_all(arg, "{dir}", dir.string());
        replace_all(arg, "{drive}", std::string(1, drive));
        replace_all(arg, "{lower-case drive}", std::string(1, static_cast<char>(drive - 'A' + 'a')));
    }
    return row;
}

}  // namespace tool_test
