// The pure logic of HUEDUMP: the pattern taken apart, the extension test,
// the names of one match, the range test and the palette file text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palette/palette_extraction.hpp"
#include "palette/picture_names.hpp"
#include "tests/support/tool_test.hpp"

namespace {

using palette::ColorRange;

TEST(PatternParts, DirectoryUpToTheLastSeparatorExtensionFromTheLastDot) {
    struct Row {
        const char* pattern;
        const char* directory;
        const char* name;
        const char* extension;
    };
    // A slash, a backslash and the colon of a drive each end the directory part, whichever comes
    // last: "C:title.lbm" splits after the colon, and "a/b\c.d/e.LBMX" after the second slash. The
    // extension keeps its dot, and it is empty when no dot follows the directory.
    const Row rows[] = {
        {"*.LBM", "", "*", ".LBM"},
        {"C:\\ART\\*.BBM", "C:\\ART\\", "*", ".BBM"},
        {"pics/title.lbm", "pics/", "title", ".lbm"},
        {"C:title.lbm", "C:", "title", ".lbm"},
        {"my.dir\\title", "my.dir\\", "title", ""},          // a dot in the directory part does not count
        {"MY.PIC.LBM", "", "MY.PIC", ".LBM"},                 // the last dot of a long host name
        {"a/b\\c.d/e.LBMX", "a/b\\c.d/", "e", ".LBMX"},      // nothing is cut
    };
    for (const Row& row : rows) {
        palette::PatternParts parts = common::split_name(row.pattern);
        EXPECT_EQ(parts.directory, row.directory) << row.pattern;
        EXPECT_EQ(parts.name, row.name) << row.pattern;
        EXPECT_EQ(parts.extension, row.extension) << row.pattern;
        // The bare name is the name and extension joined with nothing added, so "my.dir\title"
        // gives "title" without a trailing dot.
        EXPECT_EQ(parts.bare_name, std::string(row.name) + row.extension) << row.pattern;
    }
}

TEST(PatternParts, OnlyLbmAndBbmInFullAreExtensionsOfPictures) {
    for (const char* taken : {".LBM", ".lbm", ".Lbm", ".BBM", ".bbm"}) EXPECT_TRUE(palette::is_picture_extension(taken)) << taken;
    // The extension is compared as plain text, dot included: "LBM" without its dot is refused, and
    // so are ".LB?" and ".*", which as wildcards could match a picture.
    for (const char* refused : {"", ".", ".GIF", ".LB?", ".*", ".LBMX", ".LB", "LBM"})
        EXPECT_FALSE(palette::is_picture_extension(refused)) << refused;
}

TEST(PatternDirectory, ExpandedForTheHostKeptAsTypedForTheMessages) {
    common::DriveState drives;
    // The stored directory has no drive and no outer backslashes. Only C: gets one here, so
    // relative patterns and "C:" start from C:\home\Ann\, while "D:" expands to its root.
    drives.directories['C' - 'A'] = "home\\Ann";
    struct Row {
        const char* typed;
        const char* host;
    };
    // The path is worked out from the text alone. "c:..\..\..\" climbs from home\Ann to home, then
    // to the root, and the third ".." changes nothing. The drive letter comes out as a capital and
    // slashes turn into backslashes, but the letters of the names stay as typed.
    const Row rows[] = {
        {"", ""},                                   // the current directory, as the host has it
        {"sub/", "C:\\home\\Ann\\sub\\"},
        {"Sub\\Deep\\", "C:\\home\\Ann\\Sub\\Deep\\"},  // letters as typed
        {"nodir\\..\\", "C:\\home\\Ann\\"},             // ".." taken away with the name before it
        {"file.txt/../", "C:\\home\\Ann\\"},
        {"link/../", "C:\\home\\Ann\\"},                  // whatever link leads to
        {"./", "C:\\home\\Ann\\"},
        {"..\\", "C:\\home\\"},
        {"C:", "C:\\home\\Ann\\"},
        {"c:..\\..\\..\\", "C:\\"},                       // never above the root
        {"\\Art\\.\\", "C:\\Art\\"},
        {"/", "C:\\"},
        {"D:", "D:\\"},                                // no such drive: the host says so
    };
    for (const Row& row : rows) {
        palette::PatternDirectory directory = palette::pattern_directory(row.typed, drives);
        EXPECT_EQ(directory.shown, row.typed);
        EXPECT_EQ(directory.host, row.host) << row.typed;
    }
    // What the search is handed: the directory's host form and the bare
    // name as typed.
    palette::PatternParts parts = common::split_name("nodir\\..\\t?.lbm");
    EXPECT_EQ(palette::pattern_directory(parts.directory, drives).host, "C:\\home\\Ann\\");
    EXPECT_EQ(parts.bare_name, "t?.lbm");
    parts = common::split_name("*.LBM");
    // An empty directory must stay empty and not become C:\home\Ann\, even though drive C: has a
    // current directory set.
    EXPECT_EQ(palette::pattern_directory(parts.directory, drives).host, "");
    EXPECT_EQ(parts.bare_name, "*.LBM");
}

TEST(PictureFiles, PaletteExtensionTakesTheCaseOfThePicturesLetterByLetter) {
    struct Row {
        const char* picture;
        const char* palette;
    };
    // Each letter of the new extension takes its case from the letter in the same place, so in
    // ".bBm" the small b gives p, the capital B gives A and the small m gives l: ".pAl".
    const Row rows[] = {{".lbm", ".pal"}, {".LBM", ".PAL"}, {".Lbm", ".Pal"}, {".bBm", ".pAl"}, {".lBM", ".pAL"}, {".BBm", ".PAl"}};
    for (const Row& row : rows) EXPECT_EQ(palette::palette_extension(row.picture), row.palette) << row.picture;
}

TEST(PictureFiles, ShownInDosFormOpenedByTheHostEntrysOwnName) {
    struct Row {
        palette::PatternDirectory directory;
        const char* host_name;
        const char* picture_shown;
        const char* palette_shown;
        const char* palette_host_name;
    };
    // The shown name is the typed directory, untouched, followed by the capital form of the match,
    // hence "art/TITLE.BBM". The host name keeps its own letters and changes in the extension
    // alone: "Title.Bbm" leads to "Title.Pal". A mix-up of the two forms would miss the file on a
    // host that tells case apart.
    const Row rows[] = {
        {{"PICS\\", "C:\\W\\PICS\\"}, "TITLE.LBM", "PICS\\TITLE.LBM", "PICS\\TITLE.PAL", "TITLE.PAL"},
        {{"", ""}, "title.lbm", "TITLE.LBM", "TITLE.PAL", "title.pal"},
        {{"art/", "C:\\W\\art\\"}, "Title.Bbm", "art/TITLE.BBM", "art/TITLE.PAL", "Title.Pal"},
        {{"", ""}, "x.Lbm", "X.LBM", "X.PAL", "x.Pal"},  // beside x.LBM, whose palette file is x.PAL
        {{"", ""}, "my.pic.lbm", "MY.PIC.LBM", "MY.PIC.PAL", "my.pic.pal"},
        {{"", ""}, ".lbm", ".LBM", ".PAL", ".pal"},
        {{"", ""}, "a\\b.lbm", "A\\B.LBM", "A\\B.PAL", "a\\b.pal"},  // host names keep every character
        {{"", ""}, "c:x.lbm", "C:X.LBM", "C:X.PAL", "c:x.pal"},
        {{"nodir\\..\\", "C:\\W\\"}, "t.lbm", "nodir\\..\\T.LBM", "nodir\\..\\T.PAL", "t.pal"},
    };
    for (const Row& row : rows) {
        common::SearchMatch match;
        match.host_name = row.host_name;
        // The match gets its capital name here. Just a to z are moved down by 32 (t, 116, becomes
        // T, 84), so dots, colons and backslashes pass through unchanged.
        for (char c : match.host_name) match.name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        palette::PictureFiles files = palette::picture_files(row.directory, match);
        EXPECT_EQ(files.picture.shown, row.picture_shown) << row.host_name;
        EXPECT_EQ(files.palette.shown, row.palette_shown) << row.host_name;
        EXPECT_EQ(files.picture.directory, row.directory.host) << row.host_name;
        EXPECT_EQ(files.palette.directory, row.directory.host) << row.host_name;
        EXPECT_EQ(files.picture.host_name, row.host_name);
        EXPECT_EQ(files.palette.host_name, row.palette_host_name) << row.host_name;
    }
}

TEST(RangeTest, PlanesGiveTheColourCountAndTheSumIsTakenInFull) {
    // The index is the number of planes and 0 means the count is not supported: 4 planes give 16
    // colours, 3 and 9 give none.
    const std::uint16_t counts[] = {0, 2, 4, 0, 16, 0, 0, 0, 256, 0};
    for (unsigned planes = 0; planes < std::size(counts); ++planes)
        EXPECT_EQ(palette::colors_for_planes(static_cast<std::uint8_t>(planes)), counts[planes]) << planes << " planes";
    // Values far beyond the table, up to the largest a byte holds, must give 0 as well.
    EXPECT_EQ(palette::colors_for_planes(24), 0);
    EXPECT_EQ(palette::colors_for_planes(255), 0);

    struct Row {
        std::uint16_t colors;
        ColorRange range;
        bool fits;
    };
    // The sum of first and count may equal the colour count but not pass it: 250+6 is 256 and
    // fits, 250+7 is 257 and does not. Summed in 16 bits, 65535+1 would be 0 and seem to fit. A
    // palette of 0 colours refuses even the empty range, although 0+0 is not above 0.
    const Row rows[] = {
        {256, {0, 256}, true},
        {256, {250, 6}, true},
        {256, {250, 7}, false},
        {16, {8, 8}, true},
        {16, {8, 9}, false},
        {2, {2, 0}, true},           // no colours, at the end of the palette
        {2, {3, 0}, false},
        {256, {65535, 1}, false},    // 65536: no wrap-around at 16 bits
        {256, {1, 65535}, false},
        {256, {65535, 65535}, false},
        {0, {0, 0}, false},          // no palette at all
    };
    for (const Row& row : rows)
        EXPECT_EQ(palette::range_fits(row.colors, row.range), row.fits)
            << row.range.first << "+" << row.range.count << " of " << row.colors;
}

TEST(RangeTest, TheColourMapMustHoldTheRangeUnlessThePictureIsCutShort) {
    using palette::ColorMap;
    using palette::ColorMapState;
    struct Row {
        ColorMap map;
        ColorRange range;
        bool holds;
    };
    // A map that is present is held to its own colour count, 15 here, so 0+15 passes and 0+16
    // fails. A missing map refuses even an empty range, while a cut-short one passes with 0
    // colours so that the later read reports the end of the file.
    const Row rows[] = {
        {{ColorMapState::present, 48, 15}, {0, 15}, true},
        {{ColorMapState::present, 48, 15}, {0, 16}, false},
        {{ColorMapState::present, 48, 15}, {15, 0}, true},
        {{ColorMapState::present, 48, 15}, {16, 0}, false},
        {{ColorMapState::present, 48, 256}, {65535, 1}, false},  // 65536: no wrap-around at 16 bits
        {{ColorMapState::missing, 48, 0}, {0, 0}, false},
        {{ColorMapState::cut_short, 48, 0}, {0, 16}, true},      // the read of the colours finds the end
    };
    for (const Row& row : rows)
        EXPECT_EQ(palette::map_holds(row.map, row.range), row.holds)
            << row.range.first << "+" << row.range.count << " of " << row.map.colors;
}

TEST(PictureForm, OnlyAnIffFormOfTypeIlbmOrPbmIsAPicture) {
    struct Row {
        std::string start;
        bool picture;
    };
    // The first row gives its length, 12, because a string made from the bare literal would end at
    // the first zero byte, after "FORM". The four bytes after "FORM" are not judged, as the rows
    // with "xxxx" show. "PBM " needs its blank: without it there are just 11 bytes.
    const Row rows[] = {
        {std::string("FORM\0\0\x01\x00ILBM", 12), true},
        {"FORMxxxxPBM ", true},
        {"FORMxxxxILBMBMHD", true},  // more than the 12 bytes
        {"FORMxxxxPBM", false},      // cut short
        {"FORMxxxxANIM", false},
        {"formxxxxILBM", false},
        {"FORMxxxxilbm", false},
        {"P6\n16 1\n255\n", false},
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(palette::is_picture_form(std::as_bytes(std::span(row.start.data(), row.start.size()))), row.picture)
            << tool_test::escaped(row.start);
}

TEST(PaletteText, HeaderLinesThenOneDbLinePerColour) {
    // The length 9 is given because the third byte is zero and would otherwise end the string.
    const std::string color_map("\xFF\x80\x00" "\x03\x04\xFF" "\x0A\x14\x1E", 9);
    // Each 8-bit part is divided by 4 and cut down, not rounded: 255 gives 63, 3 gives 0 and 30
    // gives 7. The number behind each semicolon counts up from the first colour, 5, not from 0.
    EXPECT_EQ(tool_test::escaped(palette::palette_text({5, 3}, std::as_bytes(std::span(color_map)))),
              tool_test::escaped("; first_color\t\tequ\t5\r\n"
                                 "; number_of_colors\tequ\t3\r\n"
                                 "\r\n"
                                 "\tdb\t63, 32,  0\t; 5\r\n"
                                 "\tdb\t 0,  1, 63\t; 6\r\n"
                                 "\tdb\t 2,  5,  7\t; 7\r\n"));
    // An empty range still gets both header lines and the blank line, and it needs no colour
    // bytes.
    EXPECT_EQ(palette::palette_text({65535, 0}, {}),
              "; first_color\t\tequ\t65535\r\n; number_of_colors\tequ\t0\r\n\r\n");
}

}  // namespace
