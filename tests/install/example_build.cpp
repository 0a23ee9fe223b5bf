// The example's copies and its expected bytes.
#include "tests/install/example_build.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <stdexcept>
#include <vector>

#include "tests/support/tool_test.hpp"
#include "tests/tune/expected_tune.hpp"
#include "tests/tune/s3m_builder.hpp"

namespace example_build {

namespace fs = std::filesystem;

void copy_example(const fs::path& top) {
    for (const char* folder : {"examples", "samples"})
        fs::copy(fs::path(SOURCE_DIR) / folder, top / folder, fs::copy_options::recursive);
}

void copy_repository(const fs::path& top) {
    // The files git keeps, and new ones it does not ignore: what a checkout
    // of this tree holds, without what a build or the example's build in
    // examples/ left here.
    std::string listed = tool_test::shell("git -C '" SOURCE_DIR "' ls-files -z --cached --others --exclude-standard");
    for (std::size_t at = 0; at < listed.size();) {
        std::size_t end = listed.find('\0', at);
        fs::path name = listed.substr(at, end - at);
        at = end + 1;
        const fs::path from = fs::path(SOURCE_DIR) / name;
        if (!fs::exists(fs::symlink_status(from))) continue;  // deleted, not yet committed
        fs::create_directories((top / name).parent_path());
        fs::copy(from, top / name, fs::copy_options::copy_symlinks);
    }
}

namespace {

std::vector<long> sine_values(int entries) {
    std::vector<long> values;
    for (int k = 0; k < entries; ++k)
        values.push_back(std::lround(127.5 + 127.5 * std::sin(2 * std::numbers::pi * k / entries)));  // halves away from zero
    return values;
}

}  // namespace

std::string sine_bytes(int entries) {
    std::string bytes;
    for (long value : sine_values(entries)) bytes += static_cast<char>(value);
    return bytes;
}

std::string step_bytes(int entries) {
    std::string bytes;
    long before = 0;
    for (long value : sine_values(entries)) {
        bytes += static_cast<char>((value - before) & 0xFF);
        before = value;
    }
    return bytes;
}

std::string palette_of_ppm(const std::string& ppm, int count) {
    // "P6", width, height, maxval, each followed by one blank, then the pixels.
    int width = 0, height = 0, maxval = 0, header = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &header) != 3 || maxval != 255)
        throw std::runtime_error("not a binary PPM of maxval 255");
    std::string pixels = ppm.substr(static_cast<std::size_t>(header) + 1);
    std::set<std::string> seen;
    std::string palette;
    for (std::size_t at = 0; at + 3 <= pixels.size() && static_cast<int>(seen.size()) < count; at += 3) {
        std::string colour = pixels.substr(at, 3);
        if (!seen.insert(colour).second) continue;
        for (char c : colour) palette += static_cast<char>(static_cast<unsigned char>(c) >> 2);
    }
    return palette;
}

std::string built_in_data(const std::string& logo, int sine_entries, const std::string& ppm) {
    return logo + sine_bytes(sine_entries) + step_bytes(sine_entries) + palette_of_ppm(ppm, 16);
}

namespace {

std::string hex_lines(const std::string& title, const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = title + ":\r\n";
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        auto byte = static_cast<unsigned char>(bytes[at]);
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
        text += (at % 16 == 15 || at + 1 == bytes.size()) ? "\r\n" : " ";
    }
    return text;
}

// The fixed header and row 0 of pattern 0 of the sample song's tune file,
// from the song's description: 4 channels (0 to 3 carry notes or
// commands), 3 orders, 3 instruments, 2 patterns, the pattern area at
// 16 x (21 + 5 x 3 / 4) = 384.
std::string sample_tune_start() {
    tune_test::Song song = tune_test::sample_song();
    tune_test::Header header{song.name, 4, 3, 3, 2, song.global_volume, song.initial_speed, song.initial_tempo, 24};
    header.name.resize(28, '\0');
    std::string start = tune_test::TuneBytes(header, 64, 64).bytes();
    // Row 0: the organ's C-4 on channel 0, the bass's C-2 at volume 50 on
    // channel 1, nothing on channel 2, A06 on channel 3.
    start += tune_test::cell(0x40, 1, -1, -1, -1) + tune_test::cell(0x20, 2, 50, -1, -1) +
             tune_test::cell(-1, -1, -1, -1, -1) + tune_test::cell(-1, -1, -1, 1, 6);
    return start;
}

}  // namespace

std::string seen_txt(const std::string& logo, int sine_entries, const std::string& ppm) {
    std::string tune = sample_tune_start();
    return hex_lines("logo.inc", logo) + hex_lines("sine.inc", sine_bytes(sine_entries)) +
           hex_lines("step.inc", step_bytes(sine_entries)) + hex_lines("title.pal", palette_of_ppm(ppm, 16)) +
           hex_lines("TUNE.XAT header", tune.substr(0, 64)) + hex_lines("TUNE.XAT row 0", tune.substr(64));
}

}  // namespace example_build
