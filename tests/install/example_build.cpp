// The example build's copy and its expected bytes.
#include "tests/install/example_build.hpp"

#include <cmath>
#include <numbers>

namespace example_build {

namespace fs = std::filesystem;

void copy_checkout(const fs::path& top) {
    for (const char* folder : {"examples", "samples"})
        fs::copy(fs::path(SOURCE_DIR) / folder, top / folder, fs::copy_options::recursive);
}

std::string sine_bytes(int entries) {
    std::string bytes;
    for (int k = 0; k < entries; ++k) {
        double value = 127.5 + 127.5 * std::sin(2 * std::numbers::pi * k / entries);
        bytes += static_cast<char>(std::lround(value));  // lround: halves away from zero
    }
    return bytes;
}

std::string demo_bin(const std::string& logo, int sine_entries, const std::string& tune) {
    return logo + sine_bytes(sine_entries) + tune;
}

}  // namespace example_build
