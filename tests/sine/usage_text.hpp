// The usage texts of WAVETAB and WAVESTEP as a UTF-8 terminal shows them,
// and the code page 437 bytes that the programs write for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sine_test {

// Both usage texts end with these six lines. Keep this above wavetab_usage and wavestep_usage:
// their initialisers read it, and namespace-scope variables like these are initialised in the
// order of their definitions.
inline const std::vector<std::string> include_lines = {
    " -ab: Assembly-style output file of bytes.",       " -aw: Assembly-style output file of words.",
    " -ad: Assembly-style output file of doublewords.", " -pb: Turbo Pascal-style output file of bytes.",
    " -pw: Turbo Pascal-style output file of words.",   " -pd: Turbo Pascal-style output file of doublewords.",
};

// Takes its head by value, so the append changes only this function's own copy and include_lines
// stays as it is for the next caller.
inline std::vector<std::string> with_include_lines(std::vector<std::string> head) {
    head.insert(head.end(), include_lines.begin(), include_lines.end());
    return head;
}

inline const std::vector<std::string> wavetab_usage = with_include_lines({
    "Sine data include file generator by Kip/xeVol.",
    "This program can generate a sine include file.",
    "Parameters:",
    "WAVETAB <str> <str> <num> <num> <num> <num> <num> <num>",
    "          │     │     │     │     │     │     │     │",
    " command──┘     │     │     │     │     │     │     │",
    " output file────┘     │     │     │     │     │     │",
    " # of entries─────────┘     │     │     │     │     │",
    " minimum────────────────────┘     │     │     │     │",
    " maximum──────────────────────────┘     │     │     │",
    " minimum difference─────────────────────┘     │     │",
    " start angle──────────────────────────────────┘     │",
    " end angle──────────────────────────────────────────┘",
    "    Commands are:",
});

// WAVESTEP is one letter longer than WAVETAB, so each upright stands one column further right and
// each label gets one more dash: "command" is followed by three here, by two in wavetab_usage.
inline const std::vector<std::string> wavestep_usage = with_include_lines({
    "Sine delta data include file generator by Kip/xeVol.",
    "This program can generate a sine difference include file.",
    "Parameters:",
    "WAVESTEP <str> <str> <num> <num> <num> <num> <num> <num>",
    "           │     │     │     │     │     │     │     │",
    " command───┘     │     │     │     │     │     │     │",
    " output file─────┘     │     │     │     │     │     │",
    " # of entries──────────┘     │     │     │     │     │",
    " minimum─────────────────────┘     │     │     │     │",
    " maximum───────────────────────────┘     │     │     │",
    " minimum difference──────────────────────┘     │     │",
    " start angle───────────────────────────────────┘     │",
    " end angle───────────────────────────────────────────┘",
    "    Commands are:",
});

// The three box characters of the diagrams, in UTF-8 and in code page 437.
struct BoxCharacter {
    // A view of a string literal, which lives as long as the program. Each glyph takes three bytes
    // here but a single one in cp437.
    std::string_view utf8;
    char cp437;
};
// The three glyphs share their first two UTF-8 bytes, E2 94, and differ only in the third, so a
// match must compare the whole sequence. None is a prefix of another, so their order is free.
inline constexpr BoxCharacter box_characters[] = {{"│", '\xB3'}, {"─", '\xC4'}, {"┘", '\xD9'}};

// Consumes the text from the front, one glyph or one byte per round, so it ends for any input and
// gives an empty string for an empty one. For example, "d──┘" is ten bytes and becomes four: 64 C4
// C4 D9.
inline std::string to_cp437(std::string_view text) {
    std::string bytes;
    while (!text.empty()) {
        bool replaced = false;
        for (const BoxCharacter& box : box_characters) {
            if (text.starts_with(box.utf8)) {
                bytes += box.cp437;
                text.remove_prefix(box.utf8.size());
                replaced = true;
                break;
            }
        }
        // Anything outside the table is copied bytewise. That suits ASCII; another multi-byte
        // character would keep its UTF-8 bytes.
        if (!replaced) {
            bytes += text.front();
            text.remove_prefix(1);
        }
    }
    return bytes;
}

// The lines, each ended by CR LF, as UTF-8 or as code page 437.
inline std::string terminal_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Converting after the lines are joined is sound because CR and LF are not in the table and pass
// through unchanged.
inline std::string program_bytes(const std::vector<std::string>& lines) { return to_cp437(terminal_text(lines)); }

}  // namespace sine_test
