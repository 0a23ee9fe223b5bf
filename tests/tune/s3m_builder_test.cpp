// The songs of the S3M builder are real S3M modules: openmpt123, a player
// of tracker modules, loads them and reports what they hold. And the
// bundled sample song is the builder's sample song.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tool_test.hpp"
#include "tests/tune/s3m_builder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tune_test;

// What openmpt123 --info says of a module: one line per property.
std::string openmpt_info(const fs::path& file) {
    // The helper returns a string, so gtest's ASSERT macros, which return nothing, cannot be used
    // here; the shell runs even after this check fails.
    EXPECT_STRNE(OPENMPT123_EXECUTABLE, "") << "openmpt123 was not found when the tests were configured";
    return tool_test::shell("'" + std::string(OPENMPT123_EXECUTABLE) + "' --info '" + file.string() + "'");
}

// Touches the first and last rows and one between: a note with volume and command together, a bare
// note, and a note off. The rows not listed are packed as empty.
Pattern melody_pattern() {
    return Pattern{{Row{0, {{0, NoteField{0x40, 1}, 40, CommandField{1, 6}}}},
                    Row{16, {{1, NoteField{0x47, 1}, {}, {}}}},
                    Row{63, {{0, NoteField{254, 0}, {}, {}}}}},
                   {}};
}

TEST(S3mBuilder, SongsLoadInARealPlayer) {
    struct Case {
        std::string name;
        Song song;
        int orders;  // as the player counts them: the entries before the first 255
        int patterns;
        int samples;  // the player's name for instruments
    };
    Song long_song{"Thirty patterns", 64, 6, 125, {}, {adlib_instrument(0, 63, 8363)}, {}, {}};
    for (std::uint8_t l = 0; l < 30; ++l) {
        long_song.orders.push_back(l);
        long_song.patterns.push_back(melody_pattern());
    }
    long_song.orders.push_back(255);
    // Type 1 with zero register bytes, and no sample data anywhere in the file.
    Instrument sample;
    sample.type = 1;
    sample.name = "no data";
    const std::vector<Case> rows = {
        {"the sample song", sample_song(), 3, 2, 3},
        {"markers", Song{"Markers", 64, 6, 125, {254, 1, 254, 0, 255}, {adlib_instrument(0, 63, 8363)},
                         {melody_pattern(), melody_pattern()}, {}},
         4, 2, 1},
        {"thirty patterns", long_song, 30, 30, 1},
        {"a channel above 8",
         Song{"Wide", 64, 6, 125, {0, 255}, {adlib_instrument(0, 63, 8363)},
              {Pattern{{Row{0, {{12, NoteField{0x40, 1}, {}, {}}, {2, {}, 20, {}}}}}, {}}}, {}},
         1, 1, 1},
        {"a sample, an empty and an AdLib instrument",
         Song{"Types", 64, 6, 125, {0, 255},
              {sample, Instrument{0, {}, 0, 8363, "empty"}, adlib_instrument(0, 63, 8363)}, {melody_pattern()}, {}},
         1, 1, 3},
        {"65520 bytes", song_of_size(65520), 1, 1, 1},
    };
    tool_test::ScratchDir dir;
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        tool_test::write_file(dir / "song.s3m", build_s3m(row.song).bytes);
        const std::string info = openmpt_info(dir / "song.s3m");
        EXPECT_EQ(info.find("error"), std::string::npos) << info;
        // The line end closes each value, so that an expected 3 does not match a reported 30.
        const std::vector<std::string> lines = {
            "Type.......: s3m (Scream Tracker 3)\n",
            "Title......: " + row.song.name + "\n",
            "Orders.....: " + std::to_string(row.orders) + "\n",
            "Patterns...: " + std::to_string(row.patterns) + "\n",
            "Samples....: " + std::to_string(row.samples) + "\n",
        };
        for (const std::string& line : lines) EXPECT_NE(info.find(line), std::string::npos) << line << "in\n" << info;
    }
}

TEST(S3mBuilder, TheBundledSampleIsTheSampleSong) {
    // Compared as a bool, so a difference does not print both binary strings.
    EXPECT_TRUE(tool_test::read_file(fs::path(SAMPLES_DIR) / "tune.s3m") == build_s3m(sample_song()).bytes)
        << "samples/tune.s3m differs from build_s3m(sample_song()); make it again with make_sample_song";
}

}  // namespace
