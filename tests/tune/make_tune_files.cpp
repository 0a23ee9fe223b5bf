// Writes the committed files made by the S3M builder: the sample song of
// the demo and the seed corpus of the tune conversion fuzz target.
//
// usage: make_tune_files <sample file> <seed directory>
// e.g.   build/tests/tune/make_tune_files samples/tune.s3m tests/fuzz/corpus/tune_conversion
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/tune/s3m_builder.hpp"

namespace {

using namespace tune_test;

std::string word(std::uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

Pattern busy_pattern() {
    return Pattern{{Row{0, {{0, NoteField{0x40, 1}, 40, CommandField{1, 6}}, {3, {}, 20, {}}}},
                    Row{1, {{12, NoteField{0x47, 2}, 10, CommandField{4, 1}}, {8, {}, {}, CommandField{7, 7}}}},
                    Row{63, {{0, NoteField{254, 0}, {}, {}}}}},
                   {}};
}

// Small songs that lead the fuzzer to each rule of the conversion.
std::vector<std::pair<std::string, std::string>> seeds() {
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("sample.s3m", build_s3m(sample_song()).bytes);

    Song markers{
        "Markers", 64, 6, 125, {254, 1, 254, 0, 255}, {adlib_instrument(0, 63, 8363)}, {busy_pattern(), busy_pattern()},
        {}};
    files.emplace_back("markers.s3m", build_s3m(markers).bytes);

    // The order list without 255 within OrdNum.
    Song unended{"Unended", 64, 6, 125, {1, 0, 1}, {adlib_instrument(0x10, 50, 8000)}, {busy_pattern(), busy_pattern()},
                 {}};
    files.emplace_back("unended.s3m", build_s3m(unended).bytes);

    // Cut in the middle of the packed rows.
    std::string cut = build_s3m(markers).bytes;
    cut.resize(cut.size() - 70);
    files.emplace_back("cut.s3m", cut);

    // InsNum far beyond the pointer table that was read.
    Song few{"Few", 64, 6, 125, {0, 255}, {adlib_instrument(0, 1, 2)}, {busy_pattern()}, {}};
    std::string many = build_s3m(few).bytes;
    many.replace(0x22, 2, word(1000));
    files.emplace_back("insnum.s3m", many);

    // A pattern pointer of 0 and one beyond the end.
    std::string pointers = build_s3m(markers).bytes;
    pointers.replace(0x65 + 2, 2, word(0));       // pattern 0, behind 5 orders and 1 instrument pointer
    pointers.replace(0x65 + 4, 2, word(0xFFFF));  // pattern 1
    files.emplace_back("pointers.s3m", pointers);
    return files;
}

bool write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_tune_files <sample file> <seed directory>\n");
        return 2;
    }
    bool ok = write(argv[1], build_s3m(sample_song()).bytes);
    std::filesystem::create_directories(argv[2]);
    for (const auto& [name, bytes] : seeds()) ok = write(std::filesystem::path(argv[2]) / name, bytes) && ok;
    if (!ok) std::fprintf(stderr, "make_tune_files: a file could not be written\n");
    return ok ? 0 : 1;
}
