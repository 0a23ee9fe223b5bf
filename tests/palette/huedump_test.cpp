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

// Builds small pictures in memory, puts them into a scratch directory, runs the built program
// there and compares its messages, status and files with expected ones. The pictures come from
// ilbm_by_writer or from hand_made, which assembles chunks itself; read_chunks is an independent
// reader that supplies the colour map of a writer's picture. palette_file turns such a map into
// the text that the program should write. The HuedumpPictures tests check the byte offsets on
// which the cut pictures and the colour-map rows further down rest. Most tests are tables of rows
// handed to run_scenes; those that need a disk, a pipe or an assembler set up their directory
// themselves.
const std::string program = HUEDUMP;

// The program shows this text both when it refuses its parameters, with status 1, and for --help
// alone, with status 0.
const std::string usage_text =
    "Palette extractor utility by Kip/xeVol.\r\n"
    "This program can copy the palette from an LBM or BBM file to a text file\r\n"
    "that can be INCLUDEd in assembly source.\r\n"
    "Parameters: HUEDUMP <lbm-file name> <first color> <number of colors>\r\n"
    "HUEDUMP <lbm-file name (Wildcards allowed.)> <first color> <number of colors>\r\n";

// Both names are given as the messages show them, in upper case. The line comes before the colour
// map is read and the palette file is made, so it is also expected in runs that then fail at one
// of those steps.
std::string extracting(const std::string& picture, const std::string& palette) {
    return "Extracting palette from " + picture + " to " + palette + "\r\n";
}
// A refused picture gets this line in place of the extracting line, never both.
std::string too_small(const std::string& picture) { return "Cannot extract a palette of that size from " + picture + "\r\n"; }

// A PPM image of one row with these colours (3 bytes each).
std::string ppm_row(const std::string& colours) {
    // The length of `colours` must be a multiple of 3; six bytes make a picture two pixels wide
    // and one high.
    return "P6\n" + std::to_string(colours.size() / 3) + " 1\n255\n" + colours;
}

// n different colours whose components use all eight bits.
std::string distinct_colours(int n) {
    std::string colours;
    for (int k = 0; k < n; ++k) {
        // Red alone tells the first 256 colours apart and then repeats, as does green: colours 0
        // and 256 both have 255 and 0. Blue is 2k + 3 for the small k that come round again but 1
        // from 128 on, which separates them (3 against 1) and keeps all 300 colours of the largest
        // picture different.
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
    // Stays -1 when the picture has no bitmap header, a value that no plane byte can give.
    int planes = -1;
    std::size_t planes_at = 0;
    // Holds the data of the chunk without its pad byte, three bytes a colour; empty when there is
    // no map.
    std::string color_map;
    // Stays 0 without a colour map, which is what the row for direct colour expects.
    std::size_t color_map_at = 0;
    std::string chunk_ids;  // in file order, joined by blanks
};

// The first byte is the most significant: 00 00 00 2D gives 45. Four bytes must exist from `at`
// on. The cast keeps a byte of 80 or more from being extended with its sign and spoiling the bytes
// above it.
unsigned big_endian_32(const std::string& bytes, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Walks from chunk to chunk by their lengths and does not rely on fixed places, so it can be used
// to find out where the writer put them. A wrong signature is recorded as a failure, but reading
// goes on.
IlbmContents read_chunks(const std::string& picture) {
    IlbmContents contents;
    EXPECT_EQ(picture.substr(0, 4), "FORM");
    EXPECT_EQ(picture.substr(8, 4), "ILBM");
    // The first chunk follows "FORM", the length and "ILBM", 12 bytes together. A rest shorter
    // than the 8 bytes of a chunk header ends the walk.
    for (std::size_t at = 12; at + 8 <= picture.size();) {
        std::string id = picture.substr(at, 4);
        std::size_t length = big_endian_32(picture, at + 4);
        contents.chunk_ids += (contents.chunk_ids.empty() ? "" : " ") + id;
        if (id == "BMHD") {
            // For a bitmap header that is the first chunk this is 12 + 8 + 8 = 28.
            contents.planes_at = at + 8 + 8;  // width, height, x, y: then the plane count
            contents.planes = static_cast<unsigned char>(picture[contents.planes_at]);
        }
        if (id == "CMAP") {
            contents.color_map_at = at + 8;
            // substr stops at the end of the picture, so a map that was cut gives the bytes that
            // are there.
            contents.color_map = picture.substr(at + 8, length);
        }
        // An odd length is followed by one pad byte that the length does not count: after 45 bytes
        // of data the next chunk begins 46 bytes on. Without the last term the ids behind such a
        // chunk would be read one byte off.
        at += 8 + length + (length & 1);
    }
    return contents;
}

std::string big_endian_32_bytes(std::size_t value) {
    std::string bytes;
    // The highest byte goes first: 48 gives 00 00 00 30. The shift binds more tightly than the
    // mask, so each turn takes one byte; bits above the 32nd are dropped.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xFF);
    return bytes;
}

// One IFF chunk: its id, its length, its data padded to an even length.
std::string chunk(const std::string& id, const std::string& data) {
    // The length written is that of the data without the pad. The pad has to be built with a
    // count, since the literal "\0" would convert to an empty string.
    return id + big_endian_32_bytes(data.size()) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

// An ILBM file of these chunks, the FORM's length that of all of them.
std::string form(const std::string& chunks) { return "FORMXXXXILBM" + chunks; }
std::string with_form_length(std::string picture) {
    // The four X left by form are overwritten with the number of bytes behind the length field: a
    // file of 96 bytes gets 88. A test that cuts a picture does so after this step, so the FORM
    // still promises the full length and the cut can be recognised.
    return picture.replace(4, 4, big_endian_32_bytes(picture.size() - 8));
}

// A bitmap header of 20 bytes whose plane count stands at byte 8 (byte 28
// of the file when it is the first chunk).
std::string bitmap_header(int planes) {
    // Everything but the plane count is zero, the width and height included. The count is held in
    // one byte, so 255 is the highest that can be set.
    std::string header(20, '\0');
    header[8] = static_cast<char>(planes);
    return chunk("BMHD", header);
}

// A picture made by hand in the writer's layout: the bitmap header, then
// the colour map (the plane count at 28, the colours from 48 on).
std::string hand_made(int planes, const std::string& color_map) {
    // The bitmap header takes bytes 12 to 39 and the header of the map 40 to 47. Nothing ties the
    // size of the map to the plane count, so the tests can make a map too short or too long for
    // its planes. There is no BODY chunk.
    return with_form_length(form(bitmap_header(planes) + chunk("CMAP", color_map)));
}

// The palette file for colours first.. of a colour map, written out with
// printf's own field widths.
std::string palette_file(unsigned first, unsigned count, const std::string& color_map) {
    // The first two lines and the empty line behind them are written even for a count of 0 and are
    // then the whole file.
    std::string text = "; first_color\t\tequ\t" + std::to_string(first) + "\r\n; number_of_colors\tequ\t" +
                       std::to_string(count) + "\r\n\r\n";
    // i is the number of the colour in the picture, not its place in the range: 250 and 6 end with
    // a line for 255.
    for (unsigned i = first; i < first + count; ++i) {
        char line[64];
        // The division brings eight bits down to six: 255 becomes 63, and FC, F8, F4 become 63,
        // 62, 61. at throws when a row asks for a colour that its map does not hold, so a wrong
        // expectation does not read beyond the string.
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

// The strings returned hold the bytes of the files, so they remain usable when the scratch
// directory is gone. 2, 4, 16 and 256 colours fill 1, 2, 4 and 8 planes exactly.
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

// Pictures by the real writer whose colour map is shorter than the planes
// allow, or stands behind other chunks, or is missing.
struct WriterLayouts {
    std::string fifteen;       // 15 colours on 4 planes: the map (45 bytes, padded) ends before colour 15
    std::string sixteen_of_8;  // 16 colours on 8 planes
    std::string camg;          // a CAMG chunk between the bitmap header and the map
    std::string notes;         // an odd-length annotation, the author and CAMG before the map
    std::string ham8;          // HAM on 8 planes: CAMG, then a map of 64 greys
    std::string direct;        // direct colour on 8 planes: no map at all
};

WriterLayouts make_writer_layouts() {
    ScratchDir dir;
    // The same sixteen colours serve four of the pictures, which differ only in the options and
    // plane count given to the writer.
    const std::string sixteen = ppm_row(distinct_colours(16));
    return {
        tool_test::ilbm_by_writer(dir.path(), ppm_row(distinct_colours(15)), 4),
        tool_test::ilbm_by_writer(dir.path(), sixteen, 8),
        tool_test::ilbm_by_writer(dir.path(), sixteen, 4, "-camg 0"),
        tool_test::ilbm_by_writer(dir.path(), sixteen, 4, "-annotation hello -author me -lace"),
        tool_test::ilbm_by_writer(dir.path(), sixteen, 8, "-ham8"),
        tool_test::ilbm_by_writer(dir.path(), sixteen, 8, "-dcforce -dcbits 2 3 3"),
    };
}

TEST(HuedumpPictures, TheWritersPicturesHaveThePlaneCountAt28AndTheColourMapAt48) {
    WriterPictures pictures = make_writer_pictures();
    struct Row {
        // A reference, so `pictures` has to outlive the rows.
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
    // Only the plane count is checked for 24 planes; the program is expected to refuse such a
    // picture whatever map it has.
    EXPECT_EQ(read_chunks(pictures.planes24).planes, 24);
}

// What the colour-map rows below rely on: the writer's options lay the
// pictures out so.
TEST(HuedumpPictures, TheWritersOptionsPutOtherChunksBeforeTheColourMapOrLeaveItOut) {
    WriterLayouts layouts = make_writer_layouts();
    struct Row {
        const char* name;
        const std::string& picture;
        const char* chunk_ids;
        int planes;
        std::size_t color_map_at;
        std::size_t colours;
    };
    // The places follow from the chunk sizes. CAMG takes 8 + 4 bytes and moves the map from 48 to
    // 60. With the annotation, ANNO takes 8 + 5 + 1 pad, AUTH 8 + 2 and CAMG 12, so the header of
    // the map begins at 40 + 14 + 10 + 12 = 76 and its colours at 84.
    const Row rows[] = {
        {"15 colours", layouts.fifteen, "BMHD CMAP BODY", 4, 48, 15},
        {"16 colours on 8 planes", layouts.sixteen_of_8, "BMHD CMAP BODY", 8, 48, 16},
        {"-camg", layouts.camg, "BMHD CAMG CMAP BODY", 4, 60, 16},
        {"-annotation -author -lace", layouts.notes, "BMHD ANNO AUTH CAMG CMAP BODY", 4, 84, 16},
        {"-ham8", layouts.ham8, "BMHD CAMG CMAP BODY", 8, 60, 64},
        {"-dcforce", layouts.direct, "BMHD DCOL BODY", 8, 0, 0},
    };
    for (const Row& row : rows) {
        IlbmContents contents = read_chunks(row.picture);
        EXPECT_EQ(contents.chunk_ids, row.chunk_ids) << row.name;
        EXPECT_EQ(contents.planes_at, 28u) << row.name;
        EXPECT_EQ(contents.planes, row.planes) << row.name;
        EXPECT_EQ(contents.color_map_at, row.color_map_at) << row.name;
        EXPECT_EQ(contents.color_map.size(), 3 * row.colours) << row.name;
    }
    // Fifteen colours are 45 bytes, an odd number, so byte 93 is the pad and BODY begins at 94.
    // The count of 3 is needed because the literal would otherwise end at its first byte.
    EXPECT_EQ(layouts.fifteen.substr(48 + 45, 3), std::string("\0BO", 3)) << "the pad byte, then the next chunk";
}

TEST(HuedumpUsage, AnyCountButThreeOrANumberThatDoesNotParseGivesTheUsageText) {
    // A good picture lies in the directory for each row, so the refusal can come only from the
    // parameters.
    auto picture = [](const fs::path& dir) { write_file(dir / "title.lbm", hand_made(8, distinct_colours(256))); };
    // A row holds the run (parameters, input, output, status), the function that fills the
    // directory and the files that the run adds or changes; an empty list means that it leaves all
    // as it was. The row with title.gif shows that the numbers are parsed before the name is
    // tested. $ introduces a hexadecimal number, in which G is no digit.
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
        // The .gif file holds a complete picture, so it is refused for its name and not for what
        // is in it.
        write_file(dir / "title.gif", hand_made(8, distinct_colours(256)));
    };
    // The message repeats the pattern as typed, while the messages about a picture that was found
    // show its name in upper case.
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
    // The expected colours are taken from the very pictures that the rows use, not from
    // distinct_colours, so the order in which the writer stores its colours does not matter.
    const std::string map1 = read_chunks(pictures.planes1).color_map;
    const std::string map4 = read_chunks(pictures.planes4).color_map;
    const std::string map8 = read_chunks(pictures.planes8).color_map;
    // The function returned keeps a copy of the picture, as it runs only when run_scenes reaches
    // its row.
    auto only = [](const std::string& picture) {
        return [picture](const fs::path& dir) { write_file(dir / "title.lbm", picture); };
    };
    const std::string title = extracting("TITLE.LBM", "TITLE.PAL");
    // A range fits when first + count is at most the number of colours: 250 + 6 = 256 passes and
    // 257 is refused, and with no colours 16 passes on 4 planes while 17 does not. Parameters are
    // reduced to 16 bits, so 65537 counts as 1 and -1 as 65535. The sum is not reduced: 65535 + 1
    // must be refused, whereas a wrapped sum of 0 would pass.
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
    // The map has all 256 colours, so for each of these pictures the plane count is the only
    // reason to be refused.
    const std::string colours = distinct_colours(256);
    for (int planes : {0, 3, 5, 6, 7, 9, 16, 24, 255}) {
        // a.lbm comes first in the order of the names, so b.pal can exist only if the run went on
        // after the refusal.
        run_scenes({{{std::to_string(planes) + " planes", {"*.lbm", "0", "1"}, "",
                      too_small("A.LBM") + extracting("B.LBM", "B.PAL"), 1},
                     [&](const fs::path& dir) {
                         write_file(dir / "a.lbm", hand_made(planes, colours));
                         write_file(dir / "b.lbm", hand_made(8, colours));
                     },
                     {{"b.pal", palette_file(0, 1, colours)}}}});
    }
}

// The colour map is looked up among the chunks and must hold the whole
// range; a range beyond it, or a picture without one, is refused like a
// range beyond the planes, and an old palette file is left alone.
TEST(HuedumpRanges, TheColourMapIsFoundAmongTheChunksAndMustHoldTheRange) {
    WriterLayouts layouts = make_writer_layouts();
    const std::string old_palette = "old palette\r\n";
    // An old palette file lies beside the picture. In the refused rows the empty list of files
    // thus demands that it is untouched, and in the others that it is replaced entirely.
    auto only = [&](const std::string& picture) {
        return [picture, old_palette](const fs::path& dir) {
            write_file(dir / "title.lbm", picture);
            write_file(dir / "title.pal", old_palette);
        };
    };
    // The expected file is made from the map that read_chunks finds, wherever it stands in the
    // picture.
    auto palette_of = [](const std::string& picture, unsigned first, unsigned count) {
        return Files{{"title.pal", palette_file(first, count, read_chunks(picture).color_map)}};
    };
    const std::string title = extracting("TITLE.LBM", "TITLE.PAL");
    const std::string refused = too_small("TITLE.LBM");
    // The FORM length agrees with the 40 bytes of this file, so it is a whole picture without a
    // map and is refused. A picture cut at the same place keeps its larger FORM length and ends
    // the run with error 100 in the failure tests.
    const std::string bitmap_header_alone = with_form_length(form(bitmap_header(8)));
    // Here the map sets the limit, not the planes: 15 + 1 = 16 would fit 4 planes but is beyond a
    // map of 15 colours. A picture without a map is refused even when no colours are asked for.
    run_scenes({
        {{"15 colours in the map: 16 are refused", {"title.lbm", "0", "16"}, "", refused, 1}, only(layouts.fifteen), {}},
        {{"15 colours in the map: exactly 15", {"title.lbm", "0", "15"}, "", title}, only(layouts.fifteen),
         palette_of(layouts.fifteen, 0, 15)},
        {{"15 colours in the map: the 16th alone", {"title.lbm", "15", "1"}, "", refused, 1}, only(layouts.fifteen), {}},
        {{"15 colours in the map: none beyond it", {"title.lbm", "16", "0"}, "", refused, 1}, only(layouts.fifteen), {}},
        {{"16 colours on 8 planes: 256 are refused", {"title.lbm", "0", "256"}, "", refused, 1}, only(layouts.sixteen_of_8), {}},
        {{"16 colours on 8 planes: the last 4", {"title.lbm", "12", "4"}, "", title}, only(layouts.sixteen_of_8),
         palette_of(layouts.sixteen_of_8, 12, 4)},
        {{"CAMG before the map", {"title.lbm", "0", "16"}, "", title}, only(layouts.camg), palette_of(layouts.camg, 0, 16)},
        {{"an odd-length annotation, the author and CAMG before the map", {"title.lbm", "8", "8"}, "", title},
         only(layouts.notes), palette_of(layouts.notes, 8, 8)},
        {{"HAM on 8 planes: the 64 colours of its map", {"title.lbm", "0", "64"}, "", title}, only(layouts.ham8),
         palette_of(layouts.ham8, 0, 64)},
        {{"HAM on 8 planes: 65 are refused", {"title.lbm", "0", "65"}, "", refused, 1}, only(layouts.ham8), {}},
        {{"direct colour: no map", {"title.lbm", "0", "1"}, "", refused, 1}, only(layouts.direct), {}},
        {{"direct colour: no map, not even for no colours", {"title.lbm", "0", "0"}, "", refused, 1}, only(layouts.direct), {}},
        {{"the bitmap header alone, the whole FORM", {"title.lbm", "0", "1"}, "", refused, 1}, only(bitmap_header_alone), {}},
    });
}

TEST(HuedumpNames, WildcardsDirectoriesAndLetterCase) {
    const std::string colours = distinct_colours(16);
    // The names differ in letter case, number of dots and a leading dot, and one file is no
    // picture. All pictures have the same content, so one palette text serves for them all.
    auto gallery = [&](const fs::path& dir) {
        for (const char* name : {"Title.lbm", "ZEBRA.LBM", "mixed.Lbm", "my.pic.lbm", ".secret.lbm", "notes.txt"})
            write_file(dir / name, hand_made(4, colours));
        // This file belongs to no run; on a host that keeps case apart it must survive beside
        // Title.pal.
        write_file(dir / "TITLE.PAL", "another picture's palette");
        fs::create_directory(dir / "sub");
        write_file(dir / "sub" / "Two.BBM", hand_made(4, colours));
        write_file(dir / "sub" / "inner.bbm", hand_made(4, colours));
    };
    const std::string pal = palette_file(2, 1, colours);
    // The order is that of the bytes of the host names: the dot, then capitals, then small
    // letters. That is why ZEBRA stands before MIXED, although the names shown are all in upper
    // case.
    const std::string all_lbm = extracting(".SECRET.LBM", ".SECRET.PAL") + extracting("TITLE.LBM", "TITLE.PAL") +
                                extracting("ZEBRA.LBM", "ZEBRA.PAL") + extracting("MIXED.LBM", "MIXED.PAL") +
                                extracting("MY.PIC.LBM", "MY.PIC.PAL");
    // Title.lbm's palette file is spelt after it, Title.pal: a new file
    // beside TITLE.PAL on the POSIX host; on Windows, whose file system
    // ignores letter case, it is TITLE.PAL, replaced under its own name.
    const std::string title_pal = tool_test::host_under_test == tool_test::Host::windows ? "TITLE.PAL" : "Title.pal";
    // The new extension takes over the letter case of the old one, .Lbm giving .Pal, and only the
    // last extension is replaced, so my.pic.lbm gives my.pic.pal.
    const Files all_lbm_files = {{".secret.pal", pal}, {title_pal, pal}, {"ZEBRA.PAL", pal}, {"mixed.Pal", pal}, {"my.pic.pal", pal}};
    // The messages of *.lbm behind a directory part.
    auto all_lbm_in = [](const std::string& directory) {
        // The directory part is repeated as it was typed; only the name that was found is put in
        // upper case.
        std::string lines;
        for (const char* name : {".SECRET", "TITLE", "ZEBRA", "MIXED", "MY.PIC"})
            lines += extracting(directory + name + ".LBM", directory + name + ".PAL");
        return lines;
    };
    // A link to a directory whose parent holds a picture of its own.
    auto gallery_with_link = [&](const fs::path& dir) {
        gallery(dir);
        fs::create_directories(dir / "elsewhere" / "target");
        write_file(dir / "elsewhere" / "stray.lbm", hand_made(4, colours));
        // The target is relative to the directory of the link. Followed by the file system,
        // link/.. would be elsewhere, and stray.lbm would be found; the row that uses it expects
        // only the pictures beside the link.
        fs::create_directory_symlink("elsewhere/target", dir / "link");
    };
    // Five question marks leave out .secret and my.pic, whose names before the extension have
    // seven and six characters. In sub, Two.BBM precedes inner.bbm because capitals sort first. In
    // the rows with .. the directory named before it is dropped as text, so it need not exist or
    // be a directory.
    run_scenes({
        {{"*.lbm: hidden files too, in byte order of the host names", {"*.lbm", "2", "1"}, "", all_lbm}, gallery, all_lbm_files},
        {{"*.LBM: the same", {"*.LBM", "2", "1"}, "", all_lbm}, gallery, all_lbm_files},
        {{"? takes one character or none", {"?????.lbm", "2", "1"}, "",
          extracting("TITLE.LBM", "TITLE.PAL") + extracting("ZEBRA.LBM", "ZEBRA.PAL") + extracting("MIXED.LBM", "MIXED.PAL")},
         gallery,
         {{title_pal, pal}, {"ZEBRA.PAL", pal}, {"mixed.Pal", pal}}},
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
         {{title_pal, pal}}},
        {{"a directory that does not exist, then ..: the current directory", {"nodir\\..\\*.lbm", "2", "1"}, "",
          all_lbm_in("nodir\\..\\")},
         gallery,
         all_lbm_files},
        {{"a file, then ..: the current directory", {"notes.txt/../*.lbm", "2", "1"}, "", all_lbm_in("notes.txt/../")},
         gallery,
         all_lbm_files},
        {{"a link, then ..: the directory that holds the link", {"link/../*.lbm", "2", "1"}, "", all_lbm_in("link/../")},
         gallery_with_link,
         all_lbm_files},
    });
}

// Only a host whose file system keeps case variants apart has both.
TEST(HuedumpNames, TwoPicturesWhoseNamesDifferOnlyInCaseGetTwoPaletteFiles) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    // Cutting off 12 bytes leaves the colours from the fifth on, so the first four colours of a
    // and b differ (red 255 against 251) and a palette file shows which picture it came from.
    const std::string a = distinct_colours(4), b = distinct_colours(16).substr(12);
    // The two messages of each row are the same, as both names have one upper-case form; only the
    // files can show that neither palette overwrote the other.
    run_scenes({{{"a.lbm and A.LBM", {"*.lbm", "0", "4"}, "",
                  extracting("A.LBM", "A.PAL") + extracting("A.LBM", "A.PAL")},
                 [&](const fs::path& dir) {
                     write_file(dir / "A.LBM", hand_made(4, b));
                     write_file(dir / "a.lbm", hand_made(2, a));
                 },
                 {{"A.PAL", palette_file(0, 4, b)}, {"a.pal", palette_file(0, 4, a)}}},
                {{"x.Lbm and x.LBM: PAL in the case of each extension, letter by letter", {"*.lbm", "0", "4"}, "",
                  extracting("X.LBM", "X.PAL") + extracting("X.LBM", "X.PAL")},
                 [&](const fs::path& dir) {
                     write_file(dir / "x.LBM", hand_made(4, b));
                     write_file(dir / "x.Lbm", hand_made(2, a));
                 },
                 {{"x.PAL", palette_file(0, 4, b)}, {"x.Pal", palette_file(0, 4, a)}}}});
}

// A host name as the messages show it: a-z upper-cased, nothing else.
std::string dos_form(std::string name) {
    // Comparing with a and z leaves bytes above 127 alone in any locale, so the letters of a UTF-8
    // name stay whole.
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// Every file of a match is opened by the host entry's own name: "\", ":",
// wildcards, blanks and quotes in it are part of the name, never a
// separator, a drive or a pattern. Only the messages show the DOS form.
TEST(HuedumpNames, EveryCharacterOfAHostNameIsPartOfIt) {
    // Windows allows none of the characters \ : ? * " in a name.
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    const std::string a = distinct_colours(4), b = distinct_colours(16).substr(12);
    const std::string old_palette = "old palette\r\n";
    // The names stand in byte order, because the expected messages are put together in the order
    // of this array and the program works through the files in that order.
    const char* odd_names[] = {"a\\b", "c:x", "q?", "s*", "t x", "u\"'"};
    std::string odd_lines;
    Files odd_palettes;
    for (const char* name : odd_names) {
        odd_lines += extracting(dos_form(name) + ".LBM", dos_form(name) + ".PAL");
        // The file keeps the host's own spelling; only the message above goes through dos_form.
        odd_palettes[std::string(name) + ".pal"] = palette_file(0, 4, a);
    }
    odd_palettes["z.pal"] = palette_file(0, 4, b);
    // The first two rows lay a trap with another picture: a/b.lbm is what a\b.lbm would mean if
    // the backslash separated directories, and x.lbm what c:x.lbm would mean if c: were a drive.
    // Opening the wrong one would give the colours of b, or replace the old x.pal.
    run_scenes({
        {{"a\\b.lbm beside a/b.lbm", {"*.lbm", "0", "4"}, "", extracting("A\\B.LBM", "A\\B.PAL")},
         [&](const fs::path& dir) {
             write_file(dir / "a\\b.lbm", hand_made(2, a));
             fs::create_directory(dir / "a");
             write_file(dir / "a" / "b.lbm", hand_made(4, b));
         },
         {{"a\\b.pal", palette_file(0, 4, a)}}},
        {{"c:x.lbm beside x.lbm and its palette file", {"c*.lbm", "0", "4"}, "", extracting("C:X.LBM", "C:X.PAL")},
         [&](const fs::path& dir) {
             write_file(dir / "c:x.lbm", hand_made(2, a));
             write_file(dir / "x.lbm", hand_made(4, b));
             write_file(dir / "x.pal", old_palette);
         },
         {{"c:x.pal", palette_file(0, 4, a)}}},
        {{"such names alone, then a plain one", {"*.lbm", "0", "4"}, "", odd_lines + extracting("Z.LBM", "Z.PAL")},
         [&](const fs::path& dir) {
             for (const char* name : odd_names) write_file(dir / (std::string(name) + ".lbm"), hand_made(2, a));
             write_file(dir / "z.lbm", hand_made(4, b));
         },
         odd_palettes},
    });
}

TEST(HuedumpNames, AnAbsolutePatternNamesTheFilesShownAsTyped) {
    ScratchDir dir;
    fs::create_directory(dir / "Art");
    // The bytes are chosen so that a quarter of each is easily read: 4, 8, 12 give 1, 2, 3, and
    // 252, 248, 244 give 63, 62, 61. None is zero, so the literal is taken in full.
    write_file(dir / "Art" / "one.lbm", hand_made(1, "\x04\x08\x0C\xFC\xF8\xF4"));
    // The directory is called Art and asked for as ART, so directories in an absolute path must
    // also be found whatever their case.
    std::string pattern = dir.path().string() + "/ART/*.lbm";
    ToolCase run{"absolute", {pattern, "0", "2"}, "",
                 extracting(dir.path().string() + "/ART/ONE.LBM", dir.path().string() + "/ART/ONE.PAL")};
    // The run starts in the root directory, so the pictures can be reached only through the
    // absolute pattern.
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, fs::path("/"))));
    // This text is written out by hand and not made by palette_file, which makes it a check on
    // that helper's format as well.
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
    // Puts a good picture before and behind the one under test. a.pal must then be there, as the
    // run got that far, and c.pal must not, as it ended before c.lbm.
    auto around = [good](std::function<void(const fs::path&)> middle) {
        return [good, middle](const fs::path& dir) {
            write_file(dir / "a.lbm", good);
            middle(dir);
            write_file(dir / "c.lbm", good);
        };
    };
    const std::string a_done = extracting("A.LBM", "A.PAL");
    // CAMG takes bytes 40 to 51 here, so a cut at 50 falls within its data, before the colour map
    // has begun. The count of 4 keeps the zero bytes of the string.
    const std::string camg_picture = with_form_length(form(bitmap_header(4) + chunk("CAMG", std::string("\0\0\x80\x04", 4)) + chunk("CMAP", colours)));
    // The place in the report tells the step: 0011 opening the picture, 0013 reading the plane
    // count, 0018 the colour map, 0019 creating the palette file and 001A writing it. The plane
    // count is byte 28, so a picture of 28 bytes ends just before it and one of 29 reaches the
    // next step. A cut picture is a failure that ends the run, unlike a refused one.
    run_scenes({
        {{"a picture of 28 bytes", {"*.lbm", "0", "16"}, "", a_done + "Runtime error 100 at 0005:0013.\r\n", 100},
         around([&](const fs::path& dir) { write_file(dir / "b.lbm", good.substr(0, 28)); }),
         {{"a.pal", pal}}},
        // The plane count is read (the report names the colour map's step),
        // and the colour map is cut off.
        {{"a picture of 29 bytes is long enough for the plane count", {"b.lbm", "0", "0"}, "",
          extracting("B.LBM", "B.PAL") + "Runtime error 100 at 0005:0018.\r\n", 100},
         [&](const fs::path& dir) { write_file(dir / "b.lbm", good.substr(0, 29)); },
         {}},
        {{"a picture that ends inside the range: its palette file keeps its contents", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 100 at 0005:0018.\r\n", 100},
         around([&](const fs::path& dir) {
             // The file ends at 95 bytes, one short of the last component of colour 15.
             write_file(dir / "b.lbm", good.substr(0, 48 + 3 * 16 - 1));
             // The old file must keep its contents, so the colours have to be read completely
             // before the palette file is created; the other order would empty it first.
             write_file(dir / "b.pal", old_palette);
         }),
         {{"a.pal", pal}}},
        {{"a picture that ends at the end of its bitmap header, where its FORM goes on", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 100 at 0005:0018.\r\n", 100},
         around([&](const fs::path& dir) {
             // The cut is exactly between two chunks. Only the FORM length, still 88 where 32
             // bytes are left, shows that something should follow.
             write_file(dir / "b.lbm", good.substr(0, 40));
             write_file(dir / "b.pal", old_palette);
         }),
         {{"a.pal", pal}}},
        // A picture cut short ends so whatever the count: a range of no
        // colours ends where it starts, which the picture does not reach.
        {{"a picture cut before its colour map, no colours from 0: its palette file keeps its contents",
          {"b.lbm", "0", "0"}, "", extracting("B.LBM", "B.PAL") + "Runtime error 100 at 0005:0018.\r\n", 100},
         [&](const fs::path& dir) {
             write_file(dir / "b.lbm", good.substr(0, 40));
             write_file(dir / "b.pal", old_palette);
         },
         {}},
        {{"a picture cut before its colour map, no colours from 3", {"*.lbm", "3", "0"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 100 at 0005:0018.\r\n", 100},
         around([&](const fs::path& dir) {
             // The cut lies within CAMG, so the search for the map cannot get past that chunk, and
             // a count of 0 does not spare the run from failing.
             write_file(dir / "b.lbm", camg_picture.substr(0, 50));
             write_file(dir / "b.pal", old_palette);
         }),
         {{"a.pal", palette_file(3, 0, colours)}}},
        {{"a colour map cut after 4 colours, no colours from 6", {"b.lbm", "6", "0"}, "",
          extracting("B.LBM", "B.PAL") + "Runtime error 100 at 0005:0018.\r\n", 100},
         [&](const fs::path& dir) {
             // The file ends at byte 60, behind colour 3. A range that starts at colour 6 would
             // begin at 48 + 18 = 66, which is beyond it.
             write_file(dir / "b.lbm", good.substr(0, 48 + 3 * 4));
             write_file(dir / "b.pal", old_palette);
         },
         {}},
        {{"a colour map cut after 4 colours, no colours from 4: where it ends", {"b.lbm", "4", "0"}, "",
          extracting("B.LBM", "B.PAL")},
         [&](const fs::path& dir) {
             // The same cut, but colour 4 would begin at 48 + 12 = 60, exactly where the file
             // ends. That place is reached and nothing has to be read, so the run succeeds.
             write_file(dir / "b.lbm", good.substr(0, 48 + 3 * 4));
             write_file(dir / "b.pal", old_palette);
         },
         {{"b.pal", palette_file(4, 0, colours)}}},
        {{"a picture that ends inside the header of its colour map", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 100 at 0005:0018.\r\n", 100},
         around([&](const fs::path& dir) { write_file(dir / "b.lbm", good.substr(0, 44)); }),
         {{"a.pal", pal}}},
        {{"a picture that ends inside a chunk before its colour map", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 100 at 0005:0018.\r\n", 100},
         around([&](const fs::path& dir) { write_file(dir / "b.lbm", camg_picture.substr(0, 50)); }),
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
             // The permission is taken away only after the old contents are written. The picture
             // itself is readable, so the run gets as far as creating the palette file.
             fs::permissions(dir / "b.pal", fs::perms(0444));
         }),
         {{"a.pal", pal}}},
        {{"a palette file on a full device", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 101 at 0005:001A.\r\n", 101},
         around([&](const fs::path& dir) {
             write_file(dir / "b.lbm", good);
             // /dev/full can be opened but refuses each write for lack of space, so the failure
             // comes at 001A and not at the creation step 0019.
             fs::create_symlink("/dev/full", dir / "b.pal");
         }),
         {{"a.pal", pal}}},
        {{"a file-size limit (ulimit -f): the palette file keeps the bytes up to it", {"*.lbm", "0", "16"}, "",
          a_done + "Runtime error 101 at 0005:001A.\r\n", 101, std::nullopt, tool_test::User::caller,
          tool_test::default_run_limit, 200},
         around([&](const fs::path& dir) { write_file(dir / "b.lbm", good); }),
         {{"a.pal", pal.substr(0, 200)}}},
    });
}

// A picture is opened for reading only: whoever may read it has its palette.
TEST(HuedumpPictures, AReadOnlyPictureIsExtracted) {
    const std::string colours = distinct_colours(16);
    // The mode is set after the file is written, as it would otherwise stop an ordinary user from
    // filling it.
    auto read_only_picture = [&](const fs::path& dir) {
        write_file(dir / "a.lbm", hand_made(4, colours));
        fs::permissions(dir / "a.lbm", fs::perms(0444));
    };
    const Files palette = {{"a.pal", palette_file(0, 16, colours)}};
    // The second row is needed because root may open a file for writing whatever its mode; only a
    // user held to the mode bits shows that the program does not ask for write access. The empty
    // string in each row demands that nothing is written on standard error.
    run_scenes({
        {{"mode 0444", {"a.lbm", "0", "16"}, "", extracting("A.LBM", "A.PAL"), 0, ""}, read_only_picture, palette},
        {{"mode 0444, run by a user whom no mode bit lets by", {"a.lbm", "0", "16"}, "", extracting("A.LBM", "A.PAL"),
          0, "", tool_test::User::unprivileged},
         read_only_picture,
         palette},
    });
}

// On Windows a quoted pattern, as .BAT files write it, is the pattern: the
// quotes are removed as every Windows program removes them.
TEST(HuedumpNames, AQuotedPatternOnWindowsIsThePattern) {
    if (!tool_test::require_host(tool_test::Host::windows)) return;
    const std::string colours = distinct_colours(16);
    run_scenes({
        {{"\"*.lbm\"", {"\"*.lbm\"", "0", "16"}, "", extracting("A.LBM", "A.PAL"), 0, ""},
         [&](const fs::path& dir) { write_file(dir / "a.lbm", hand_made(4, colours)); },
         {{"a.pal", palette_file(0, 16, colours)}}},
    });
}

// A file that does not begin as an LBM or BBM picture (an IFF FORM of
// type ILBM or PBM) is refused as no picture on standard error, instead of
// by what stands at its fixed places; standard output, the files and the
// status are those of any refused picture. One that gives a palette from
// its fixed places is extracted as ever.
TEST(HuedumpPictures, AFileThatIsNoPictureIsRefusedAsNone) {
    const std::string colours = distinct_colours(16);
    const std::string no_picture =
        ": no LBM or BBM picture (it does not begin with an IFF FORM of type ILBM or PBM)\n";
    // A PPM of 16 x 1 pixels, named as a picture.
    const std::string ppm = "P6\n16 1\n255\n" + colours;
    std::string anim = hand_made(3, colours);
    anim.replace(8, 4, "ANIM");
    std::string pbm = hand_made(3, colours);
    pbm.replace(8, 4, "PBM ");
    std::string unmarked = hand_made(4, colours);
    unmarked.replace(0, 4, "JUNK");
    auto only = [](const std::string& name, const std::string& bytes) {
        return [name, bytes](const fs::path& dir) { write_file(dir / name, bytes); };
    };
    run_scenes({
        {{"a PPM renamed", {"fake.lbm", "0", "16"}, "", too_small("FAKE.LBM"), 1, "HUEDUMP: FAKE.LBM" + no_picture},
         only("fake.lbm", ppm),
         {}},
        {{"a PPM among pictures: the others extracted", {"*.lbm", "0", "16"}, "",
          extracting("A.LBM", "A.PAL") + too_small("FAKE.LBM"), 1, "HUEDUMP: FAKE.LBM" + no_picture},
         [&](const fs::path& dir) {
             write_file(dir / "a.lbm", hand_made(4, colours));
             write_file(dir / "fake.lbm", ppm);
         },
         {{"a.pal", palette_file(0, 16, colours)}}},
        {{"an IFF FORM of another type", {"anim.lbm", "0", "16"}, "", too_small("ANIM.LBM"), 1,
          "HUEDUMP: ANIM.LBM" + no_picture},
         only("anim.lbm", anim),
         {}},
        {{"a PBM picture is one: its plane count", {"pbm.bbm", "0", "16"}, "", too_small("PBM.BBM"), 1,
          "HUEDUMP: PBM.BBM: 3 bit planes; only pictures of 1, 2, 4 or 8 bit planes can be read\n"},
         only("pbm.bbm", pbm),
         {}},
        {{"no FORM, but planes and colour map in their places: extracted", {"junk.lbm", "0", "16"}, "",
          extracting("JUNK.LBM", "JUNK.PAL"), 0, ""},
         only("junk.lbm", unmarked),
         {{"junk.pal", palette_file(0, 16, colours)}}},
    });
}

// Every way a run ends, with the status a script or a build sees, and its
// lines on standard error: one for each picture refused, one for the
// failure that ended the run.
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
    auto one_more = [&](const std::string& picture) {
        return and_then([picture](const fs::path& dir) { write_file(dir / "b.lbm", picture); });
    };
    run_scenes({
        {{"extracted: 0", {"*.lbm", "0", "16"}, "", a_done, 0, ""}, pictures, {{"a.pal", pal}}},
        {{"--yes changes nothing: 0", {"--yes", "*.lbm", "0", "16"}, "", a_done, 0, ""}, pictures, {{"a.pal", pal}}},
        {{"a misspelt --yse: the usage text, 1", {"--yse", "*.lbm", "0", "16"}, "", usage_text, 1,
          "HUEDUMP: --yse: unknown option; --yes, --help and --version are known (see huedump --help)\n"},
         pictures,
         {}},
        {{"exactly --help: the usage text and the options, 0", {"--help"}, "", usage_text + tool_test::help_lines("HUEDUMP"), 0,
          ""},
         pictures,
         {}},
        {{"--help and more: the usage text, 1", {"--help", "0"}, "", usage_text, 1,
          "HUEDUMP: --help: taken as a parameter; --help is an option only when given alone (2 parameters given, 3 "
          "expected)\n"},
         pictures,
         {}},
        {{"--version: the name and the version, 0", {"--version"}, "",
          std::string("HUEDUMP ") + SUITE_VERSION + "\r\n", 0, ""},
         pictures,
         {}},
        {{"the usage text: 1", {"a.lbm", "0"}, "", usage_text, 1,
          "HUEDUMP: 2 parameters given, 3 expected (see huedump --help)\n"},
         pictures,
         {}},
        // A newcomer's slips: the DOS behaviour, and a line that names them.
        {{"a shell-quoted pattern with a blank: 1", {"my pics/*.lbm", "0", "16"}, "", usage_text, 1,
          "HUEDUMP: \"my pics/*.lbm\": a blank splits it into 2 parameters, as names hold no blanks here (4 "
          "parameters given, 3 expected)\n",
          tool_test::User::caller, tool_test::default_run_limit, std::nullopt, tool_test::Host::posix},
         pictures,
         {}},
        {{"--yes after the parameters: 1", {"*.lbm", "0", "16", "--yes"}, "", usage_text, 1,
          "HUEDUMP: --yes: taken as a parameter; options come before the parameters (4 parameters given, 3 "
          "expected)\n"},
         pictures,
         {}},
        {{"--yes in a number's place: 1", {"*.lbm", "--yes", "16"}, "", usage_text, 1,
          "HUEDUMP: --yes: not an integer (parameter 2, the first color); options come before the parameters\n"},
         pictures,
         {}},
        {{"a count that is no number: the usage text, 1", {"a.lbm", "0", "16x"}, "", usage_text, 1,
          "HUEDUMP: 16x: not an integer (parameter 3, the number of colors)\n"},
         pictures,
         {}},
        {{"not an LBM file: 1", {"a.gif", "0", "16"}, "", "a.gif is not an LBM file.\r\n", 1,
          "HUEDUMP: a.gif: not a picture name (the extension must be .LBM or .BBM)\n"},
         pictures,
         {}},
        {{"nothing matches: 1", {"z*.lbm", "0", "16"}, "", "Can't find z*.lbm\r\n", 1,
          "HUEDUMP: z*.lbm: no file matches\n"},
         pictures,
         {}},
        {{"no such directory: 1", {"none/*.lbm", "0", "16"}, "", "Can't find none/*.lbm\r\n", 1,
          "HUEDUMP: none/*.lbm: no such directory\n"},
         pictures,
         {}},
        {{"a palette of that size is not there: 1", {"*.lbm", "0", "17"}, "", too_small("A.LBM"), 1,
          "HUEDUMP: A.LBM: 17 colours from colour 0 asked; 4 bit planes hold 16\n"},
         pictures,
         {}},
        {{"one picture extracted, one refused: 1", {"*.lbm", "0", "16"}, "", a_done + too_small("B.LBM"), 1,
          "HUEDUMP: B.LBM: 3 bit planes; only pictures of 1, 2, 4 or 8 bit planes can be read\n"},
         one_more(hand_made(3, colours)),
         {{"a.pal", pal}}},
        {{"a picture without a colour map: 1", {"*.lbm", "0", "16"}, "", a_done + too_small("B.LBM"), 1,
          "HUEDUMP: B.LBM: no colour map (CMAP chunk) in the picture\n"},
         one_more(with_form_length(form(bitmap_header(4)))),
         {{"a.pal", pal}}},
        {{"a colour map shorter than the range: 1", {"*.lbm", "0", "16"}, "", a_done + too_small("B.LBM"), 1,
          "HUEDUMP: B.LBM: 16 colours from colour 0 asked; the colour map holds 8\n"},
         one_more(hand_made(4, distinct_colours(8))),
         {{"a.pal", pal}}},
        {{"a picture of one plane: 1", {"b.lbm", "0", "4"}, "", too_small("B.LBM"), 1,
          "HUEDUMP: B.LBM: 4 colours from colour 0 asked; 1 bit plane holds 2\n"},
         one_more(hand_made(1, colours)),
         {}},
        {{"a refused picture, then a report: both lines, 5", {"*.lbm", "0", "16"}, "",
          a_done + too_small("B.LBM") + "Runtime error 005 at 0005:0011.\r\n", 5,
          "HUEDUMP: B.LBM: 3 bit planes; only pictures of 1, 2, 4 or 8 bit planes can be read\n"
          "HUEDUMP: C.LBM: access denied (opening the picture)\n"},
         and_then([&](const fs::path& dir) {
             write_file(dir / "b.lbm", hand_made(3, colours));
             fs::create_directory(dir / "c.lbm");
         }),
         {{"a.pal", pal}}},
        {{"two pictures refused: a line each, 1", {"*.lbm", "0", "16"}, "", a_done + too_small("B.LBM") + too_small("C.LBM"),
          1,
          "HUEDUMP: B.LBM: 5 bit planes; only pictures of 1, 2, 4 or 8 bit planes can be read\n"
          "HUEDUMP: C.LBM: 16 colours from colour 0 asked; 2 bit planes hold 4\n"},
         and_then([&](const fs::path& dir) {
             write_file(dir / "b.lbm", hand_made(5, colours));
             write_file(dir / "c.lbm", hand_made(2, colours));
         }),
         {{"a.pal", pal}}},
        {{"a picture too short: the report, 100", {"*.lbm", "0", "16"}, "",
          a_done + "Runtime error 100 at 0005:0013.\r\n", 100,
          "HUEDUMP: B.LBM: the file ends too soon (reading the number of bit planes)\n"},
         one_more(good.substr(0, 28)),
         {{"a.pal", pal}}},
        {{"a matching directory: the report, 5", {"*.lbm", "0", "16"}, "", a_done + "Runtime error 005 at 0005:0011.\r\n",
          5, "HUEDUMP: B.LBM: access denied (opening the picture)\n"},
         and_then([&](const fs::path& dir) { fs::create_directory(dir / "b.lbm"); }),
         {{"a.pal", pal}}},
        {{"a palette file on a full device: the report, 101", {"*.lbm", "0", "16"}, "",
          a_done + extracting("B.LBM", "B.PAL") + "Runtime error 101 at 0005:001A.\r\n", 101,
          "HUEDUMP: B.PAL: disk write error (writing the palette file)\n"},
         and_then([&](const fs::path& dir) {
             write_file(dir / "b.lbm", good);
             fs::create_symlink("/dev/full", dir / "b.pal");
         }),
         {{"a.pal", pal}}},
    });
}

// A full disk ends the run with 101 at the palette file, which keeps what
// reached the disk (here nothing).
// (The POSIX host's disk: under Wine the palette file's creation already
// fails, as Wine keeps the DOS attributes of a new file in an extended
// attribute that needs room on the disk.)
TEST(HuedumpFailures, AFullDiskEndsTheRunWith101) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    // Mounting needs root, so an ordinary user gets a skipped test and not a failed one.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
    ScratchDir dir;
    // Declared behind the scratch directory and so destroyed before it, while the directory that
    // holds the mount point is still there.
    tool_test::SmallDisk disk(dir / "disk");
    tool_test::require_mounted(disk);
    if (!disk.mounted()) return;
    // The picture has to be written before the filler, which leaves no room for it.
    write_file(dir / "disk" / "a.lbm", hand_made(8, distinct_colours(256)));
    // head fails when the disk is full, which is what is wanted; `|| true` keeps the shell command
    // from ending with that failure.
    tool_test::shell("head -c 1M /dev/zero > '" + (dir / "disk" / "filler").string() + "' || true");
    ToolCase run{"a full disk", {"disk/*.lbm", "0", "256"}, "",
                 extracting("disk/A.LBM", "disk/A.PAL") + "Runtime error 101 at 0005:001A.\r\n", 101};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, dir.path())));
    // Creating the file succeeded and writing it did not, so an empty a.pal is left behind.
    EXPECT_EQ(tool_test::read_file(dir / "disk" / "a.pal"), "");
}

// A directory where nothing can be written ends the run at the first
// picture: the picture, opened for reading only, is read, and its palette
// file cannot be created. As root (whom no mode bit stops) it is a
// write-protected disk (150); otherwise a directory without write
// permission (5).
// (The POSIX host's rules: Wine reports a write-protected mount as access
// denied, 5, where Windows reports a write-protected disk, 150.)
TEST(HuedumpFailures, AReadOnlyDirectoryEndsTheRunAtTheFirstPicture) {
    if (!tool_test::require_host(tool_test::Host::posix)) return;
    const std::string picture = hand_made(8, distinct_colours(256));
    ScratchDir dir;
    // Optional because only root gets a mount; an ordinary user works in a plain directory under
    // the same name. Like the disk of the test before, it is destroyed ahead of the scratch
    // directory.
    std::optional<tool_test::SmallDisk> disk;
    // The report for an ordinary user, replaced below for root. Both runs fail at the same step,
    // 0019, and differ only in the number.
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
    // Both pictures must be in place before the directory is closed to writing.
    write_file(dir / "pics" / "a.lbm", picture);
    write_file(dir / "pics" / "b.lbm", picture);
    // Mode 0555 still lets the program list the directory and open the pictures, so only the
    // creation of a file is refused.
    if (disk) ASSERT_EQ(disk->make_read_only(), 0);
    else fs::permissions(dir / "pics", fs::perms(0555));
    ToolCase run{"a read-only directory", {"pics/*.lbm", "0", "1"}, "", report, status};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, dir.path())));
    // The directory must hold the two pictures unchanged and nothing else, so no palette file was
    // begun for either of them.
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
        // Kept as text, since it is compared with what echo prints.
        const char* status;
        const char* reason;  // on standard error
    };
    // The sleep gives `true` time to end, so that nobody reads the pipe any more when the program
    // writes its first line. exec puts the program in the place of the subshell, whose status is
    // then the program's own.
    const Row rows[] = {
        {"a full device", "", " >/dev/full", "101", "disk write error"},
        {"a closed pipe", "(sleep 0.3; exec ", ") | true", "162", "general failure"},
    };
    for (const Row& row : rows) {
        ScratchDir dir;
        const std::string picture = hand_made(4, distinct_colours(16));
        write_file(dir / "a.lbm", picture);
        // pipefail makes the pipeline end with the program's status, not with that of `true`. The
        // dollar sign is escaped so that the inner bash expands $? after the run and not the outer
        // shell before it. The single quotes keep the inner bash from expanding *.lbm, so the
        // program gets the pattern.
        std::string output = tool_test::shell("cd '" + dir.path().string() + "' && bash -c \"set -o pipefail; " +
                                              row.before + tool_test::shell_command(program) + " '*.lbm' 0 16" + row.after +
                                              "; echo status \\$?\"");
        // The line from standard error comes first and has the line ends of the host under test;
        // the status line is written by echo and ends with LF on either host.
        EXPECT_EQ(output, tool_test::in_host_line_ends(std::string("HUEDUMP: standard output: ") + row.reason +
                                                       " (writing a message)\n") +
                              "status " + row.status + "\n")
            << row.name;
        // No a.pal may exist: the message about a picture is written before its palette file is
        // created, and that first message is what fails.
        EXPECT_EQ(tool_test::describe(tool_test::snapshot(dir.path())), tool_test::describe({{"a.lbm", picture}})) << row.name;
    }
}

TEST(HuedumpConsumer, NasmAssemblesThePaletteFileIntoTheSixBitComponents) {
    ScratchDir dir;
    WriterPictures pictures = make_writer_pictures();
    // The picture with 256 colours is used so that each line of the largest palette file goes
    // through the assembler.
    write_file(dir / "title.lbm", pictures.planes8);
    ToolCase run{"8 planes", {"title.lbm", "0", "256"}, "", extracting("TITLE.LBM", "TITLE.PAL")};
    EXPECT_TRUE(tool_test::matches(run, tool_test::run_tool(program, run, dir.path())));
    std::string six_bits;
    // The cast comes before the shift because a char may be signed: FF would be -1 and stay -1
    // when shifted, where 3F is expected.
    for (char component : read_chunks(pictures.planes8).color_map)
        six_bits += static_cast<char>(static_cast<unsigned char>(component) >> 2);
    // The assembled bytes must be the 768 components in order and nothing else, so the two head
    // lines have to pass as comments. Both sides are escaped to make a difference readable.
    EXPECT_EQ(tool_test::escaped(tool_test::assemble(dir.path(), "%include \"title.pal\"\n")), tool_test::escaped(six_bits));
}

}  // namespace
