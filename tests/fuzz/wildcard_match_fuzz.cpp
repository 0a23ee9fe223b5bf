// Fuzz target over the DOS wildcard match of the directory search. The
// input is a pattern, a NUL, then a host name (neither holds a NUL). Both
// are split at their last "." into a name field and an extension field.
// It checks that
// - letters a-z compare without regard to case, bytes from 80h exactly;
// - every pattern matches its own text as a name;
// - a pattern without "?" and "*" matches exactly the names whose two
//   fields equal its fields but for the case of a-z;
// - "*.*" matches every name, "*" the names without an extension field;
// - a field of k "?" matches the fields of at most k characters, and a
//   field without "*" never matches a longer field;
// - a match stays a match when a literal character of the pattern becomes
//   "?", or the rest of a field from any place on becomes "*";
// - on 8.3 names and patterns the result is that of DOS itself: both
//   written out in the 11-character directory form ("*" filling its field
//   with "?", blanks padding), then compared place by place, "?" matching
//   anything.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/search.hpp"
#include "tests/fuzz/property.hpp"

namespace {

using fuzz::shown;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char swapped(char c) { return c >= 'a' && c <= 'z' ? upper(c) : lower(c); }

template <typename Change>
std::string changed(std::string_view text, Change change) {
    std::string out(text);
    for (char& c : out) c = change(c);
    return out;
}

struct Fields {
    std::string_view name;
    std::string_view extension;
};

Fields fields_of(std::string_view text) {
    std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) return {text, {}};
    return {text.substr(0, dot), text.substr(dot + 1)};
}

bool is_wildcard(char c) { return c == '?' || c == '*'; }
bool has_wildcard(std::string_view text) { return text.find_first_of("?*") != std::string_view::npos; }
bool equal_ignoring_case(std::string_view a, std::string_view b) { return changed(a, upper) == changed(b, upper); }

bool matches(std::string_view pattern, std::string_view name) { return common::matches_wildcard(pattern, name); }

void require_match(bool got, bool expected, std::string_view property, std::string_view pattern, std::string_view name) {
    if (got != expected)
        fuzz::fail(property, "pattern " + shown(pattern) + ", name " + shown(name) + ": " + (got ? "matched" : "no match"));
}

// The 11 characters of the DOS directory form of an 8.3 name or pattern:
// each field padded with blanks, "*" turned into "?" up to its field's end.
std::string directory_form(Fields fields) {
    std::string form;
    auto put = [&form](std::string_view field, std::size_t width) {
        std::size_t start = form.size();
        for (char c : field) {
            if (c == '*') break;
            form += c;
        }
        bool star = field.find('*') != std::string_view::npos;
        form.append(width - (form.size() - start), star ? '?' : ' ');
    };
    put(fields.name, 8);
    put(fields.extension, 3);
    return form;
}

bool dos_match(std::string_view pattern, std::string_view name) {
    std::string wanted = directory_form(fields_of(pattern));
    std::string given = directory_form(fields_of(name));
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i] != '?' && upper(wanted[i]) != upper(given[i])) return false;
    return true;
}

// An 8.3 text: at most one dot, fields of at most 8 and 3 characters,
// no blank (the directory form's padding).
bool is_short_form(std::string_view text, bool wildcards_allowed) {
    if (text.find(' ') != std::string_view::npos || text.find('.') != text.rfind('.')) return false;
    if (!wildcards_allowed && has_wildcard(text)) return false;
    Fields fields = fields_of(text);
    return fields.name.size() <= 8 && fields.extension.size() <= 3;
}

void check_letter_case(std::string_view pattern, std::string_view name, bool matched) {
    require_match(matches(changed(pattern, upper), changed(name, lower)), matched, "a-z compare without case", pattern, name);
    require_match(matches(changed(pattern, lower), changed(name, upper)), matched, "a-z compare without case", pattern, name);
    require_match(matches(changed(pattern, swapped), name), matched, "a-z compare without case", pattern, name);
    require_match(matches(pattern, changed(pattern, swapped)), true, "a pattern matches its own text", pattern, pattern);
}

void check_literal_pattern(std::string_view pattern, std::string_view name, bool matched) {
    if (has_wildcard(pattern)) return;
    Fields wanted = fields_of(pattern);
    Fields given = fields_of(name);
    bool equal = equal_ignoring_case(wanted.name, given.name) && equal_ignoring_case(wanted.extension, given.extension);
    require_match(matched, equal, "a pattern without wildcards matches the names equal to it but for case", pattern, name);
}

// "?" matches one character or the end of the field: k of them take up
// to k characters; without "*" no field longer than the pattern's matches.
void check_field_lengths(std::string_view pattern_field, std::string_view name_field, bool field_matched,
                         std::string_view pattern, std::string_view name) {
    if (pattern_field.find('*') != std::string_view::npos) return;
    if (pattern_field.find_first_not_of('?') == std::string_view::npos)
        require_match(field_matched, name_field.size() <= pattern_field.size(),
                      "a field of k \"?\" matches the fields of at most k characters", pattern, name);
    if (name_field.size() > pattern_field.size())
        require_match(field_matched, false, "a field without \"*\" matches no longer field", pattern, name);
}

void check_widening(std::string_view pattern, std::string_view name) {
    std::size_t last_dot = pattern.rfind('.');
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (i == last_dot) continue;
        std::string wider(pattern);
        if (!is_wildcard(pattern[i])) {
            wider[i] = '?';
            require_match(matches(wider, name), true, "a match stays one with a literal turned into \"?\"", wider, name);
        }
        // The rest of the field from i on becomes "*".
        bool in_name_field = last_dot != std::string_view::npos && i < last_dot;
        std::size_t field_end = in_name_field ? last_dot : pattern.size();
        std::string starred = std::string(pattern.substr(0, i)) + "*" + std::string(pattern.substr(field_end));
        require_match(matches(starred, name), true, "a match stays one with the rest of a field turned into \"*\"",
                      starred, name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\0');
    std::string_view pattern = input.substr(0, split);
    std::string_view name = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    name = name.substr(0, name.find('\0'));

    bool matched = matches(pattern, name);
    check_letter_case(pattern, name, matched);
    check_literal_pattern(pattern, name, matched);

    require_match(matches("*.*", name), true, "\"*.*\" matches every name", "*.*", name);
    require_match(matches("*", name), fields_of(name).extension.empty(),
                  "\"*\" matches the names without an extension field", "*", name);

    Fields wanted = fields_of(pattern);
    Fields given = fields_of(name);
    bool name_matched = matches(std::string(wanted.name) + ".*", std::string(given.name) + ".x");
    bool extension_matched = matches("*." + std::string(wanted.extension), "x." + std::string(given.extension));
    require_match(matched, name_matched && extension_matched, "a match is a match of both fields", pattern, name);
    check_field_lengths(wanted.name, given.name, name_matched, pattern, name);
    check_field_lengths(wanted.extension, given.extension, extension_matched, pattern, name);
    if (matched && pattern.size() <= 256) check_widening(pattern, name);  // quadratic: short patterns only

    if (is_short_form(pattern, true) && is_short_form(name, false))
        require_match(matched, dos_match(pattern, name), "on 8.3 names the match is the DOS one", pattern, name);
    return 0;
}
