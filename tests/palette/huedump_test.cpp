// End-to-end tests of HUEDUMP: the built program runs in a scratch
// directory of pictures; standard output, the exit status and every file
// there are compared with what a user must see. Pictures come from a real
// ILBM writer (netpbm's ppmtoilbm) where one makes them, by hand where
// none does (odd plane counts, cut files).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/consumers.hpp"
#include "tests/support/tool_test.hpp"

namespace {

namespace fs = std::filesystem;
using tool_test::Files;
using tool_test::SceneRow;
using tool_test::ScratchDir;
using tool_test::ToolCase;
using tool_test::write_file;

const std::string program = HUEDUMP;

const std::string usage_text =
    "Palette extractor utility by Kip/xeVol.\r\n"
    "This program can copy the palette from an LBM or BBM file to a text file\r\n"
    "that can be INCLUDEd in assembly source.\r\n"
    "Parameters: HUEDUMP <lbm-file name> <first color> <number of colors>\r\n"
    "HUEDUMP <lbm-file name (Wildcards allowed.)> <first color> <number of colors>\r\n";

std::string extracting(const std::string& picture, const std::string& palette) {
    return "Extracting palette from " + picture + " to " + palette + "\r\n";
}
std::string too_small(const std::string& picture) { return "Cannot extract a palette of that size from " + picture + "\r\n"; }

// A PPM image of one row with these colours (3 bytes each).
std::string ppm_row(const std::string& colours) {
    return "P6\n" + std::to_string(colours.size() / 3) + " 1\n255\n" + colours;
}

// n different colours whose components use all eight bits.
std::string distinct_colours(int n) {
    std::string colours;
    for (int k = 0; k < n; ++k) {
        colours += static_cast<char>(255 - k);
        colours += static_cast<char>((k * 37) & 0xFF);
        colours += static_cast<char>(k < 128 ? k * 2 + 3 : 1);
    }
    return colours;
}

// What an ILBM reader finds in a picture: the plane count of its bitmap
// header and its colour map, taken from the chunks as IFF lays them out,
// with the places where they stand.
struct IlbmContents {
    int planes = -1;
    std::size_t planes_at = 0;
    std::string color_map;
    std::size_t color_map_at = 0;
};

unsigned big_endian_32(const std::string& bytes, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

IlbmContents read_chunks(const std::string& picture) {
    IlbmContents contents;
    EXPECT_EQ(picture.substr(0, 4), "FORM");
    EXPECT_EQ(picture.substr(8, 4), "ILBM");
    for (std::size_t at = 12; at + 8 <= picture.size();) {
        std::string id = picture.substr(at, 4);
        std::size_t length = big_endian_32(picture, at + 4);
        if (id == "BMHD") {
            contents.planes_at = at + 8 + 8;  // width, height, x, y: then the plane count
            contents.planes = static_cast<unsigned char>(picture[contents.planes_at]);
        }
        if (id == "CMAP") {
            contents.color_map_at = at + 8;
            contents.color_map = picture.substr(at + 8, length);
        }
        at += 8 + length + (length & 1);
    }
    return contents;
}

// A picture made by hand: the plane count at 28, the colour map at 48.
std::string hand_made(int planes, const std::string& color_map) {
    using namespace std::string_literals;
    std::string picture = "FORM\0\0\0\0ILBMBMHD\0\0\0\x14"s + std::string(20, '\0') + "CMAP\0\0\0\0"s;
    picture[28] = static_cast<char>(planes);
    return picture + color_map;
}

// The palette file for colours first.. of a colour map, written out with
// printf's own field widths.
std::string palette_file(unsigned first, unsigned count, const std::string& color_map) {
    std::string text = "; first_color\t\tequ\t" + std::to_string(first) + "\r\n; number_of_colors\tequ\t" +
                       std::to_string(count) + "\r\n\r\n";
    for (unsigned i = first; i < first + count; ++i) {
        char line[64];
        auto component = [&](unsigned c) { return static_cast<unsigned char>(color_map.at(3 * i + c)) / 4; };
        std::snprintf(line, sizeof line, "\tdb\t%2u, %2u, %2u\t; %u\r\n", component(0), component(1), component(2), i);
        text += line;
    }
    return text;
}

void run_scenes(const std::vector<SceneRow>& rows) { tool_test::run_scenes(program, rows); }

// Pictures by the real writer, one per palette size.
struct WriterPictures {
    std::string planes1, planes2, planes4, planes8, planes24;
};

WriterPictures make_writer_pictures() {
    ScratchDir dir;
    WriterPictures pictures{
        tool_test::ilbm_by_writer(dir.path(), ppm_row(distinct_colours(2)), 1),
        tool_test::ilbm_by_writer(dir.path(), ppm_row(distinct_colours(4)), 2),
        tool_test::ilbm_by_writer(dir.path(), ppm_row(distinct_colours(16)), 4),
        tool_test::ilbm_by_writer(dir.path(), ppm_row(distinct_colours(256)), 8),
        tool_test::ilbm_by_writer(dir.path(), ppm_row(distinct_colours(300)), 24),  // more colours than 8 planes hold
    };
    return pictures;
}

TEST(HuedumpPictures, TheWritersPicturesHaveThePlaneCountAt28AndTheColourMapAt48) {
    WriterPictures pictures = make_writer_pictures();
    struct Row {
        const std::string& picture;
        int planes;
        std::size_t colours;
    };
    const Row rows[] = {{pictures.planes1, 1, 2}, {pictures.planes2, 2, 4}, {pictures.planes4, 4, 16}, {pictures.planes8, 8, 256}};
    for (const Row& row : rows) {
        IlbmContents contents = read_chunks(row.picture);
        EXPECT_EQ(contents.planes, row.planes);
        EXPECT_EQ(contents.planes_at, 28u) << row.planes << " planes";
        EXPECT_EQ(contents.color_map_at, 48u) << row.planes << " planes";
        EXPECT_EQ(contents.color_map.size(), 3 * row.colours) << row.planes << " planes";
    }
    EXPECT_EQ(read_chunks(pictures.planes24).planes, 24);
}

TEST(HuedumpUsage, AnyCountButThreeOrANumberThatDoesNotParseGivesTheUsageText) {
    auto picture = [](const fs::path& dir) { write_file(dir / "title.lbm", hand_made(8, distinct_colours(256))); };
    run_scenes({
        {{"no parameters", {}, "", usage_text, 1}, picture, {}},
        {{"two parameters", {"title.lbm", "0"}, "", usage_text, 1}, picture, {}},
        {{"four parameters", {"title.lbm", "0", "1", "2"}, "", usage_text, 1}, picture, {}},
        {{"a first colour that is no number, the name wrong too", {"title.gif", "one", "1"}, "", usage_text, 1}, picture, {}},
        {{"a count that is no number", {"title.lbm", "0", "$G"}, "", usage_text, 1}, picture, {}},
        {{"a number beyond 32 bits", {"title.lbm", "0", "4294967296"}, "", usage_text, 1}, picture, {}},
    });
}

TEST(HuedumpNames, TheExtensionTestLooksOnlyAtThePatternThenTheSearchMustFindSomething) {
    auto pictures = [](const fs::path& dir) {
        write_file(dir / "title.lbm", hand_made(8, distinct_colours(256)));
        write_file(dir / "title.gif", hand_made(8, distinct_colours(256)));
    };
    auto refused = [](const std::string& pattern) { return pattern + " is not an LBM file.\r\n"; };
    // Every row is a refusal: 1.
    run_scenes({
        {{"no extension", {"title", "0", "1"}, "", refused("title"), 1}, pictures, {}},
        {{"another extension", {"TITLE.GIF", "0", "1"}, "", refused("TITLE.GIF"), 1}, pictures, {}},
        {{"a wildcard in the extension", {"*.LB?", "0", "1"}, "", refused("*.LB?"), 1}, pictures, {}},
        {{"all files", {"*.*", "0", "1"}, "", refused("*.*"), 1}, pictures, {}},
        {{"a longer extension", {"title.lbmx", "0", "1"}, "", refused("title.lbmx"), 1}, pictures, {}},
        {{"tested before the directory is", {"none/title.bmp", "0", "1"}, "", refused("none/title.bmp"), 1}, pictures, {}},
        {{"nothing matches", {"z*.lbm", "0", "1"}, "", "Can't find z*.lbm\r\n", 1}, pictures, {}},
        {{"no such directory", {"none/*.lbm", "0", "1"}, "", "Can't find none/*.lbm\r\n", 1}, pictures, {}},
        {{"no such drive", {"D:*.LBM", "0", "1"}, "", "Can't find D:*.LBM\r\n", 1}, pictures, {}},
    });
}

TEST(HuedumpRanges, EveryPaletteSizeOfTheWriterAtItsLimits) {
    WriterPictures pictures = make_writer_pictures();
    const std::string map1 = read_chunks(pictures.planes1).color_map;
    const std::string map4 = read_chunks(pictures.planes4).color_map;
    const std::string map8 = read_chunks(pictures.planes8).color_map;
    auto only = [](const std::string& picture) {
        return [picture](const fs::path& dir) { write_file(dir / "title.lbm", picture); };
    };
    const std::string title = extracting("TITLE.LBM", "TITLE.PAL");
    run_scenes({
        {{"8 planes, all 256", {"title.lbm", "0", "256"}, "", title}, only(pictures.planes8), {{"title.pal", palette_file(0, 256, map8)}}},
        {{"8 planes, 250 + 6", {"title.lbm", "250", "6"}, "", title}, only(pictures.planes8), {{"title.pal", palette_file(250, 6, map8)}}},
        {{"8 planes, 250 + 7", {"title.lbm", "250", "7"}, "", too_small("TITLE.LBM"), 1}, only(pictures.planes8), {}},
        {{"4 planes, 8 + 8", {"title.lbm", "8", "8"}, "", title}, only(pictures.planes4), {{"title.pal", palette_file(8, 8, map4)}}},
        {{"4 planes, 8 + 9", {"title.lbm", "8", "9"}, "", too_small("TITLE.LBM"), 1}, only(pictures.planes4), {}},
        {{"1 plane, both", {"title.lbm", "0", "2"}, "", title}, only(pictures.planes1), {{"title.pal", palette_file(0, 2, map1)}}},
        {{"2 planes, the last", {"title.lbm", "3", "1"}, "", title},
         only(pictures.planes2),
         {{"title.pal", palette_file(3, 1, read_chunks(pictures.planes2).color_map)}}},
        {{"no colours at the end of the palette", {"title.lbm", "16", "0"}, "", title},
         only(pictures.planes4),
         {{"title.pal", "; first_color\t\tequ\t16\r\n; number_of_colors\tequ\t0\r\n\r\n"}}},
        {{"no colours beyond it", {"title.lbm", "17", "0"}, "", too_small("TITLE.LBM"), 1}, only(pictures.planes4), {}},
        {{"-1 is 65535: with 1 colour beyond every palette", {"title.lbm", "-1", "1"}, "", too_small("TITLE.LBM"), 1},
         only(pictures.planes8),
         {}},
        {{"65537 is 1", {"title.lbm", "$0A", "65537"}, "", title}, only(pictures.planes8), {{"title.pal", palette_file(10, 1, map8)}}},
        {{"24 planes: no palette", {"title.lbm", "0", "1"}, "", too_small("TITLE.LBM"), 1}, only(pictures.planes24), {}},
    });
}

// The refused picture makes the run end with 1, the other extracted.
TEST(HuedumpRanges, PlaneCountsThatNoWriterMakesGiveNoPaletteAndTheRunGoesOn) {
    const std::string colours = distinct_colours(256);
    for (int planes : {0, 3, 5, 6, 7, 9, 16, 24, 255}) {
        run_scenes({{{std::to_string(planes) + " planes", {"*.lbm", "0", "1"}, "",
                      too_small("A.LBM") + extracting("B.LBM", "B.PAL"), 1},
                     [&](const fs::path& dir) {
                         write_file(dir / "a.lbm", hand_made(planes, colours));
                         write_file(dir / "b.lbm", hand_made(8, colours));
                     },
                     {{"b.pal", palette_file(0, 1, colours)}}}});
    }
}

TEST(HuedumpNames, WildcardsDirectoriesAndLetterCase) {
    const std::string colours = distinct_colours(16);
    auto gallery = [&](const fs::path& dir) {
        for (const char* name : {"Title.lbm", "ZEBRA.LBM", "mixed.Lbm", "my.pic.lbm", ".secret.lbm", "notes.txt"})
            write_file(dir / name, hand_made(4, colours));
        write_file(dir / "TITLE.PAL", "another picture's palette");
        fs::create_directory(dir / "sub");
        write_file(dir / "sub" / "Two.BBM", hand_made(4, colours));
        write_file(dir / "sub" / "inner.bbm", hand_made(4, colours));
    };
    const std::string pal = palette_file(2, 1, colours);
    const std::string all_lbm = extracting(".SECRET.LBM", ".SECRET.PAL") + extracting("TITLE.LBM", "TITLE.PAL") +
                                extracting("ZEBRA.LBM", "ZEBRA.PAL") + extracting("MIXED.LBM", "MIXED.PAL") +
                                extracting("MY.PIC.LBM", "MY.PIC.PAL");
    const Files all_lbm_files = {{".secret.pal", pal}, {"Title.pal", pal}, {"ZEBRA.PAL", pal}, {"mixed.PAL", pal}, {"my.pic.pal", pal}};
    run_scenes({
        {{"*.lbm: hidden files too, in byte order of the host names", {"*.lbm", "2", "1"}, "", all_lbm}, gallery, all_lbm_files},
        {{"*.LBM: the same", {"*.LBM", "2", "1"}, "", all_lbm}, gallery, all_lbm_files},
        {{"? takes one character or none", {"?????.lbm", "2", "1"}, "",
          extracting("TITLE.LBM", "TITLE.PAL") + extracting("ZEBRA.LBM", "ZEBRA.PAL") + extracting("MIXED.LBM", "MIXED.PAL")},
         gallery,
         {{"Title.pal", pal}, {"ZEBRA.PAL", pal}, {"mixed.PAL", pal}}},
        {{"a directory part with /", {"sub/*.bbm", "2", "1"}, "",
          extracting("sub/TWO.BBM", "sub/TWO.PAL") + extracting("sub/INNER.BBM", "sub/INNER.PAL")},
         gallery,
         {{"sub/Two.PAL", pal}, {"sub/inner.pal", pal}}},
        {{"a directory part with \\ in another case", {"SUB\\*.BBM", "2", "1"}, "",
          extracting("SUB\\TWO.BBM", "SUB\\TWO.PAL") + extracting("SUB\\INNER.BBM", "SUB\\INNER.PAL")},
         gallery,
         {{"sub/Two.PAL", pal}, {"sub/inner.pal", pal}}},
        {{"one name, found whatever its case", {"TITLE.LBM", "2", "1"}, "", extracting("TITLE.LBM", "TITLE.PAL")},
         gallery,
         {{"Title.pal", pal}}},
    });
}

TEST(HuedumpNames, TwoPicturesWhoseNamesDifferOnlyInCaseGetTwoPaletteFiles) {
    const std::string a = distinct_colours(4), b = distinct_colours(16).substr(12);
    run_scenes({{{"a.lbm and A.LBM", {"*.lbm", "0", "4"}, "",
                  extracting("A.LBM", "A.PAL") + extracting("A.LBM", "A.PAL")},
                 [&](const fs::path& dir) {
                     write_file(dir / "A.LBM", hand_made(4, b));
                     write_file(dir / "a.lbm", hand_made(2, a));
                 },
                 {{"A.PAL", palette_file(0, 4, b)}, {"a.pal", palette_file(0, 4, a)}}}});
}

TEST(HuedumpNames, AnAbsolutePatternNamesTheFilesShownAsTyped) {
    ScratchDir dir;
    fs::create_directory(dir / "Art");
    write_file(dir / "Art" / "one.lbm", hand_made(1, "\x04\x08\x0C\xFC\xF8\xF4"));
    std::string pattern = dir.path().string() + "/ART/*.lbm";
    ToolCase run{"absolute", {pattern, "0", "2"}, "",
                 extracting(dir.path().string() + "/ART/ONE.LBM", dir.path().string() + "/ART/ONE.PAL")};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, fs::path("/"))));
    EXPECT_EQ(tool_test::read_file(dir / "Art" / "one.pal"),
              "; first_color\t\tequ\t0\r\n; number_of_colors\tequ\t2\r\n\r\n"
              "\tdb\t 1,  2,  3\t; 0\r\n"
              "\tdb\t63, 62, 61\t; 1\r\n");
}

// Each failing file step ends the run with its report and number; the
// palette files written before stay, the pictures after are left.
TEST(HuedumpFailures, TheFirstFailingStepEndsTheRunWithTheRuntimeErrorReport) {
    const std::string colours = distinct_colours(16);
    const std::string good = hand_made(4, colours);
    const std::string pal = palette_file(0, 16, colours);
    const std::string old_palette = "old palette\r\n";
    auto around = [good](std::function<void(const fs::path&)> middle) {
        return [good, middle](const fs::path& dir) {
            write_file(dir / "a.lbm", good);
            middle(dir);
            write_file(dir / "c.lbm", good);
        };
    };
    const std::string a_done = extracting("A.LBM", "A.PAL");
    run_scenes({
        {{"a picture of 28 bytes", {"*.lbm", "0", "16"}, "", a_done + "Runtime error 100 at 0005:0013.\r\n", 100},
         around([&](const fs::path& dir) { write_file(dir / "b.lbm", good.substr(0, 28)); }),
         {{"a.pal", pal}}},
        {{"a picture of 29 bytes is long enough for the plane count", {"b.lbm", "0", "0"}, "", extracting("B.LBM", "B.PAL")},
         [&](const fs::path& dir) { write_file(dir / "b.lbm", good.substr(0, 29)); },
         {{"b.pal", "; first_color\t\tequ\t0\r\n; number_of_colors\tequ\t0\r\n\r\n"}}},
        {{"a picture that ends inside the range: its palette file keeps its contents", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 100 at 0005:0018.\r\n", 100},
         around([&](const fs::path& dir) {
             write_file(dir / "b.lbm", good.substr(0, 48 + 3 * 16 - 1));
             write_file(dir / "b.pal", old_palette);
         }),
         {{"a.pal", pal}}},
        {{"a read-only picture is read like the others: no failure", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + extracting("C.LBM", "C.PAL")},
         around([&](const fs::path& dir) {
             write_file(dir / "b.lbm", good);
             fs::permissions(dir / "b.lbm", fs::perms(0444));
         }),
         {{"a.pal", pal}, {"b.pal", pal}, {"c.pal", pal}}},
        {{"a matching subdirectory", {"*.lbm", "0", "16"}, "", a_done + "Runtime error 005 at 0005:0011.\r\n", 5},
         around([&](const fs::path& dir) { fs::create_directory(dir / "b.lbm"); }),
         {{"a.pal", pal}}},
        {{"a read-only palette file", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 005 at 0005:0019.\r\n", 5},
         around([&](const fs::path& dir) {
             write_file(dir / "b.lbm", good);
             write_file(dir / "b.pal", old_palette);
             fs::permissions(dir / "b.pal", fs::perms(0444));
         }),
         {{"a.pal", pal}}},
        {{"a palette file on a full device", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 101 at 0005:001A.\r\n", 101},
         around([&](const fs::path& dir) {
             write_file(dir / "b.lbm", good);
             fs::create_symlink("/dev/full", dir / "b.pal");
         }),
         {{"a.pal", pal}}},
    });
}

// A picture is opened for reading only: whoever may read it has its palette.
TEST(HuedumpPictures, AReadOnlyPictureIsExtracted) {
    const std::string colours = distinct_colours(16);
    auto read_only_picture = [&](const fs::path& dir) {
        write_file(dir / "a.lbm", hand_made(4, colours));
        fs::permissions(dir / "a.lbm", fs::perms(0444));
    };
    const Files palette = {{"a.pal", palette_file(0, 16, colours)}};
    run_scenes({
        {{"mode 0444", {"a.lbm", "0", "16"}, "", extracting("A.LBM", "A.PAL"), 0, ""}, read_only_picture, palette},
        {{"mode 0444, run by a user whom no mode bit lets by", {"a.lbm", "0", "16"}, "", extracting("A.LBM", "A.PAL"),
          0, "", tool_test::User::unprivileged},
         read_only_picture,
         palette},
    });
}

// Every way a run ends, with the status a script or a build sees. HUEDUMP
// reports every failure itself: standard error stays empty.
TEST(HuedumpStatus, EachWayARunEndsGivesItsStatus) {
    const std::string colours = distinct_colours(16);
    const std::string good = hand_made(4, colours);
    const std::string pal = palette_file(0, 16, colours);
    auto pictures = [good](const fs::path& dir) { write_file(dir / "a.lbm", good); };
    auto and_then = [good](std::function<void(const fs::path&)> second) {
        return [good, second](const fs::path& dir) {
            write_file(dir / "a.lbm", good);
            second(dir);
        };
    };
    const std::string a_done = extracting("A.LBM", "A.PAL");
    run_scenes({
        {{"extracted: 0", {"*.lbm", "0", "16"}, "", a_done, 0, ""}, pictures, {{"a.pal", pal}}},
        {{"exactly --help: the usage text, 0", {"--help"}, "", usage_text, 0, ""}, pictures, {}},
        {{"--help and more: the usage text, 1", {"--help", "0"}, "", usage_text, 1, ""}, pictures, {}},
        {{"--version: the name and the version, 0", {"--version"}, "",
          std::string("HUEDUMP ") + SUITE_VERSION + "\r\n", 0, ""},
         pictures,
         {}},
        {{"the usage text: 1", {"a.lbm", "0"}, "", usage_text, 1, ""}, pictures, {}},
        {{"not an LBM file: 1", {"a.gif", "0", "16"}, "", "a.gif is not an LBM file.\r\n", 1, ""}, pictures, {}},
        {{"nothing matches: 1", {"z*.lbm", "0", "16"}, "", "Can't find z*.lbm\r\n", 1, ""}, pictures, {}},
        {{"no such directory: 1", {"none/*.lbm", "0", "16"}, "", "Can't find none/*.lbm\r\n", 1, ""}, pictures, {}},
        {{"a palette of that size is not there: 1", {"*.lbm", "0", "17"}, "", too_small("A.LBM"), 1, ""}, pictures,
         {}},
        {{"one picture extracted, one refused: 1", {"*.lbm", "0", "16"}, "", a_done + too_small("B.LBM"), 1, ""},
         and_then([&](const fs::path& dir) { write_file(dir / "b.lbm", hand_made(3, colours)); }),
         {{"a.pal", pal}}},
        {{"a picture too short: the report, 100", {"*.lbm", "0", "16"}, "",
          a_done + "Runtime error 100 at 0005:0013.\r\n", 100, ""},
         and_then([&](const fs::path& dir) { write_file(dir / "b.lbm", good.substr(0, 28)); }),
         {{"a.pal", pal}}},
        {{"a matching directory: the report, 5", {"*.lbm", "0", "16"}, "", a_done + "Runtime error 005 at 0005:0011.\r\n",
          5, ""},
         and_then([&](const fs::path& dir) { fs::create_directory(dir / "b.lbm"); }),
         {{"a.pal", pal}}},
        {{"a palette file on a full device: the report, 101", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 101 at 0005:001A.\r\n", 101, ""},
         and_then([&](const fs::path& dir) {
             write_file(dir / "b.lbm", good);
             fs::create_symlink("/dev/full", dir / "b.pal");
         }),
         {{"a.pal", pal}}},
    });
}

// A full disk ends the run with 101 at the palette file, which keeps what
// reached the disk (here nothing).
TEST(HuedumpFailures, AFullDiskEndsTheRunWith101) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
    ScratchDir dir;
    tool_test::SmallDisk disk(dir / "disk");
    tool_test::require_mounted(disk);
    if (!disk.mounted()) return;
    write_file(dir / "disk" / "a.lbm", hand_made(8, distinct_colours(256)));
    tool_test::shell("head -c 1M /dev/zero > '" + (dir / "disk" / "filler").string() + "' || true");
    ToolCase run{"a full disk", {"disk/*.lbm", "0", "256"}, "",
                 extracting("disk/A.LBM", "disk/A.PAL") + "Runtime error 101 at 0005:001A.\r\n", 101};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, dir.path())));
    EXPECT_EQ(tool_test::read_file(dir / "disk" / "a.pal"), "");
}

// A directory where nothing can be written ends the run at the first
// picture: the picture, opened for reading only, is read, and its palette
// file cannot be created. As root (whom no mode bit stops) it is a
// write-protected disk (150); otherwise a directory without write
// permission (5).
TEST(HuedumpFailures, AReadOnlyDirectoryEndsTheRunAtTheFirstPicture) {
    const std::string picture = hand_made(8, distinct_colours(256));
    ScratchDir dir;
    std::optional<tool_test::SmallDisk> disk;
    std::string report = extracting("pics/A.LBM", "pics/A.PAL") + "Runtime error 005 at 0005:0019.\r\n";
    int status = 5;
    if (::geteuid() == 0) {
        disk.emplace(dir / "pics");
        tool_test::require_mounted(*disk);
        if (!disk->mounted()) return;
        report = extracting("pics/A.LBM", "pics/A.PAL") + "Runtime error 150 at 0005:0019.\r\n";
        status = 150;
    } else {
        fs::create_directory(dir / "pics");
    }
    write_file(dir / "pics" / "a.lbm", picture);
    write_file(dir / "pics" / "b.lbm", picture);
    if (disk) ASSERT_EQ(disk->make_read_only(), 0);
    else fs::permissions(dir / "pics", fs::perms(0555));
    ToolCase run{"a read-only directory", {"pics/*.lbm", "0", "1"}, "", report, status};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, dir.path())));
    EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir / "pics")), tool_test::describe({{"a.lbm", picture}, {"b.lbm", picture}}));
}

// Every message line is tested as it is written: standard output that
// cannot be written ends the run at the first line, before any palette
// file is made.
TEST(HuedumpFailures, StandardOutputThatCannotBeWrittenEndsTheRun) {
    struct Row {
        const char* name;
        const char* before;  // shell text in front of the program
        const char* after;   // and behind it
        const char* status;
    };
    const Row rows[] = {
        {"a full device", "", " >/dev/full", "101"},
        {"a closed pipe", "(sleep 0.3; exec ", ") | true", "162"},
    };
    for (const Row& row : rows) {
        ScratchDir dir;
        const std::string picture = hand_made(4, distinct_colours(16));
        write_file(dir / "a.lbm", picture);
        std::string output = tool_test::shell("cd '" + dir.path().string() + "' && bash -c \"set -o pipefail; " +
                                              row.before + "'" + program + "' '*.lbm' 0 16" + row.after +
                                              "; echo status \\$?\"");
        EXPECT_EQ(output, std::string("status ") + row.status + "\n") << row.name;
        EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())), tool_test::describe({{"a.lbm", picture}})) << row.name;
    }
}

TEST(HuedumpConsumer, NasmAssemblesThePaletteFileIntoTheSixBitComponents) {
    ScratchDir dir;
    WriterPictures pictures = make_writer_pictures();
    write_file(dir / "title.lbm", pictures.planes8);
    ToolCase run{"8 planes", {"title.lbm", "0", "256"}, "", extracting("TITLE.LBM", "TITLE.PAL")};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, dir.path())));
    std::string six_bits;
    for (char component : read_chunks(pictures.planes8).color_map)
        six_bits += static_cast<char>(static_cast<unsigned char>(component) >> 2);
    EXPECT_EQ(tool_test::escaped(tool_test::assemble(dir.path(), "%include \"title.pal\"\n")), tool_test::escaped(six_bits));
}

}  // namespace
