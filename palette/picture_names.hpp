// The names HUEDUMP works with: the pattern taken apart, the extension
// test, and the picture and palette file of one match. Pure text work.
#pragma once

#include <string>
#include <string_view>

#include "common/path.hpp"
#include "common/search.hpp"

namespace palette {

// A pattern as typed. The directory part runs up to and including the
// last "\", "/" or ":"; the extension is everything from the last "." of
// the rest on (empty without one); the name part lies between.
struct PatternParts {
    std::string_view directory;
    std::string_view name;
    std::string_view extension;
};

PatternParts split_pattern(std::string_view pattern);

// ".LBM" or ".BBM" in any letter case; wildcards in it do not count.
bool is_picture_extension(std::string_view extension);

// The picture of a match and the palette file beside it. `expanded` is
// the DOS form shown in the messages (the directory part as typed, then
// the match's upper-case name part); `spelling` names the host entry, the
// palette file after the picture's own spelling: ".pal" when its
// extension has no upper-case letter, else ".PAL".
struct PictureFiles {
    common::FileName picture;
    common::FileName palette;
};

PictureFiles picture_files(std::string_view directory, const common::SearchMatch& match);

}  // namespace palette
