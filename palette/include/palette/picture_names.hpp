// The names HUEDUMP works with: the pattern taken apart, the extension
// test, and the picture and palette file of one match. Pure text work.
#pragma once

#include <string>
#include <string_view>

#include "common/files.hpp"
#include "common/path.hpp"
#include "common/search.hpp"

namespace palette {

// A pattern as typed, taken apart by common::split_name.
using PatternParts = common::NameParts;

// ".LBM" or ".BBM" in any letter case; wildcards in it do not count.
bool is_picture_extension(std::string_view extension);

// The directory part of a pattern in its two forms.
struct PatternDirectory {
    std::string shown;  // as typed: the messages show it in front of each match
    // What the host lists and opens the files of a match in: the directory
    // part expanded as a file parameter is ("." and ".." resolved, letters
    // as typed), ending in "\"; empty without a directory part (the current
    // directory).
    std::string host;
};

PatternDirectory pattern_directory(std::string_view typed, const common::DriveState& drives);

// The extension of the palette file beside a picture with this extension
// (the host's spelling, with its "."): "PAL" in the letter case of the
// picture's extension, letter by letter (".lbm" gives ".pal", ".Lbm"
// ".Pal"), so that two pictures whose names differ only in case never
// share a palette file.
std::string palette_extension(std::string_view picture_extension);

// The picture of a match and the palette file beside it, both opened by
// their host names in the directory's host form. The messages show the DOS
// form: the directory part as typed, then the match's name part (upper
// case) and its extension, or ".PAL".
struct PictureFiles {
    common::EntryName picture;
    common::EntryName palette;
};

PictureFiles picture_files(const PatternDirectory& directory, const common::SearchMatch& match);

}  // namespace palette
