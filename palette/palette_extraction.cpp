// One picture's palette into its palette file.
#include "palette/palette_extraction.hpp"

#include <array>
#include <string_view>

#include "common/decimal.hpp"
#include "common/files.hpp"

namespace palette {
namespace {

// The work on one picture is a chain of steps on a PictureWork, which remembers the first failure
// and turns the later steps into no-ops. extract_palette reads the plane count, then looks for the
// colour map, and either prints the size message or turns the range into text for the palette
// file. The plane test has to come first, since it bounds the range to the 256 colours that the
// read buffer holds. The free functions hold the decisions and the wording and touch no file.
constexpr std::uint64_t plane_count_offset = 28;
constexpr std::uint64_t first_chunk_offset = 12;  // after FORM, its length and the form type
constexpr std::size_t chunk_header_size = 8;       // id, big-endian length
constexpr std::size_t max_colors = 256;

using ChunkHeader = std::array<std::byte, chunk_header_size>;

// Bytes 4 to 7, highest first: 00 00 03 00 gives 768. The FORM at byte 0 has the same layout, so
// its length is read with this too.
std::uint32_t chunk_length(const ChunkHeader& header) {
    std::uint32_t length = 0;
    for (std::size_t i = 4; i < chunk_header_size; ++i) length = length << 8 | std::to_integer<std::uint32_t>(header[i]);
    return length;
}

bool holds_text(std::span<const std::byte> bytes, std::size_t at, std::string_view text) {
    // Too few bytes count as no match, so callers may pass a short span.
    if (bytes.size() < at + text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::to_integer<char>(bytes[at + i]) != text[i]) return false;
    return true;
}

bool is_color_map(const ChunkHeader& header) { return holds_text(header, 0, "CMAP"); }

constexpr std::string_view no_picture_refusal =
    "no LBM or BBM picture (it does not begin with an IFF FORM of type ILBM or PBM)";

// Appends the line and its CR LF.
void add_line(std::string& text, std::string_view line) {
    text += line;
    text += "\r\n";
}

// The shift drops the two low bits, so 255 becomes 63 and 7 becomes 1; no result needs more than
// the two places of the field.
void add_component(std::string& line, std::byte component) {
    std::array<char, 20> field{};
    char* end = common::put_decimal_field(field.data(), std::to_integer<int>(component) >> 2, 2);
    line.append(field.data(), end);
}

// What a step works on.
enum class Subject { picture, palette_file, console };

// What a step does, in the user's terms, and what it works on.
struct StepWords {
    std::string_view doing;
    // Most steps work on the picture, so words_of names a subject only where it is another one.
    Subject subject = Subject::picture;
};

// A new PaletteStep needs a case here; without one its failure is told with the bare "working" and
// blamed on the picture.
StepWords words_of(PaletteStep step) {
    switch (step) {
    case PaletteStep::usage_line:
    case PaletteStep::refusal_line:
    case PaletteStep::not_found_line:
    case PaletteStep::size_line:
    case PaletteStep::extracting_line: return {"writing a message", Subject::console};
    case PaletteStep::open_picture: return {"opening the picture"};
    case PaletteStep::seek_planes:
    case PaletteStep::read_planes: return {"reading the number of bit planes"};
    case PaletteStep::close_refused:
    case PaletteStep::close_picture: return {"closing the picture"};
    case PaletteStep::seek_color_map:
    case PaletteStep::read_color_map: return {"reading the colours of the colour map"};
    case PaletteStep::create_palette: return {"creating the palette file", Subject::palette_file};
    case PaletteStep::write_palette: return {"writing the palette file", Subject::palette_file};
    case PaletteStep::close_palette: return {"closing the palette file", Subject::palette_file};
    case PaletteStep::size_picture: return {"reading the size of the picture"};
    case PaletteStep::seek_chunk:
    case PaletteStep::read_chunk: return {"reading the chunks of the picture"};
    }
    return {"working"};
}

// The line for standard error of a failing step: the file (or standard
// output), the reason, and what the step was doing.
std::string failure_line(std::string_view subject, common::Failure failure, std::string_view doing) {
    // Within this unit disk_read_error is also what a short read is recorded as, hence the wording
    // of its own.
    std::string_view reason =
        failure == common::Failure::disk_read_error ? "the file ends too soon" : common::failure_text(failure);
    return std::string(subject) + ": " + std::string(reason) + " (" + std::string(doing) + ")";
}

// Opens, positions, reads and writes the files of one picture; the first
// failing step is kept and every later step is left out.
class PictureWork {
public:
    PictureWork(const PictureFiles& files, common::Console& console) : files_(files), console_(console) {}

    bool failed() const { return stop_.has_value(); }
    // Empty as long as no step failed, so extract_palette can return it as it is after the last
    // step.
    const std::optional<common::Stop>& stop() const { return stop_.value(); }

    void open_picture() {
        check(picture_.open(files_.picture, common::Access::read_only), PaletteStep::open_picture);
    }

    // Reads exactly buffer.size() bytes from `position`: 100 when the
    // picture ends before them.
    void read_at(std::uint64_t position, std::span<std::byte> buffer, PaletteStep seek_step, PaletteStep read_step) {
        // After an earlier failure the buffer keeps what it held, so callers test failed() before
        // they trust its contents.
        if (failed() || !check(picture_.seek(position), seek_step)) return;
        auto got = picture_.read(buffer);
        // A short read is no failure to the file object; it becomes one here, under the same step
        // as a failing read.
        if (check(got.failure, read_step) && got.value != buffer.size())
            check(common::Failure::disk_read_error, read_step);
    }

    // Reads the colours of the range: 100 when the picture ends before the
    // range's end, also for a range of no colours (a count of 0), whose end
    // is where it starts; a picture cut short thus ends so whatever the count.
    void read_colors(std::uint64_t position, std::span<std::byte> buffer) {
        read_at(position, buffer, PaletteStep::seek_color_map, PaletteStep::read_color_map);
        // A read of no bytes can't come up short, so for a count of 0 the position itself is held
        // against the size. A position exactly at the end passes.
        if (failed() || !buffer.empty()) return;
        auto size = picture_.size();
        if (check(size.failure, PaletteStep::read_color_map) && size.value < position)
            check(common::Failure::disk_read_error, PaletteStep::read_color_map);
    }

    // Walks the chunks from the first one to the colour map or the end of
    // the file.
    ColorMap find_color_map() {
        // The size is taken once and bounds the whole walk; a header that would reach beyond it is
        // not read.
        auto size = picture_.size();
        if (!check(size.failure, PaletteStep::size_picture)) return {};
        ChunkHeader header{};
        std::uint64_t at = first_chunk_offset;
        while (at + chunk_header_size <= size.value) {
            read_at(at, header, PaletteStep::seek_chunk, PaletteStep::read_chunk);
            if (failed()) return {};
            std::uint32_t length = chunk_length(header);
            // The length is the header's claim and is not held against the file size here; if the
            // data ends early, read_colors reports it. A remainder is dropped: 768 gives 256
            // colours, 770 also 256.
            if (is_color_map(header)) return {ColorMapState::present, at + chunk_header_size, length / 3};
            // An odd length is followed by a pad byte that it does not count: from 12, a chunk of
            // 20 bytes leads to 40, one of 5 bytes to 26. The header size makes each round
            // advance, even for a length of 0.
            at += chunk_header_size + length + (length & 1);
        }
        // No colour map in the file: cut short when its FORM goes on beyond.
        read_at(0, header, PaletteStep::seek_chunk, PaletteStep::read_chunk);
        // The FORM's length leaves out its own 8-byte header. In a file of 100 bytes a length of
        // 92 means the picture is complete, and 200 means it is cut short.
        bool cut_short = chunk_header_size + std::uint64_t{chunk_length(header)} > size.value;
        // The loop ended because this position lies beyond the file size, so for a picture cut
        // short the later read of the colours is bound to fail, as intended.
        return {cut_short ? ColorMapState::cut_short : ColorMapState::missing, at + chunk_header_size, 0};
    }

    // Whether the file begins as a picture that is read; read only for
    // the refusal line, once the picture is refused.
    bool begins_as_picture() {
        std::array<std::byte, first_chunk_offset> start{};
        read_at(0, start, PaletteStep::seek_chunk, PaletteStep::read_chunk);
        // A failed read counts as true, so the refusal already found is kept and the recorded stop
        // ends the run.
        return failed() || is_picture_form(start);
    }

    void say(std::string_view line, PaletteStep step) {
        if (!failed()) check(console_.write_line_at_once(line), step);
    }

    void write_palette_file(std::string_view text) {
        if (failed() || !check(palette_file_.create(files_.palette), PaletteStep::create_palette))
            return;
        // Line by line, each tested as it is written.
        while (!text.empty()) {
            // Every line must end in LF, as add_line sees to. Without one, find gives npos, end
            // wraps to 0 and the loop would never finish.
            std::size_t end = text.find('\n') + 1;
            common::Failure failure = palette_file_.write_text(text.substr(0, end));
            // The flush brings a full disk to light at the line that met it, rather than at the
            // close.
            if (!common::failed(failure)) failure = palette_file_.flush();
            if (!check(failure, PaletteStep::write_palette)) return;
            text.remove_prefix(end);
        }
        check(palette_file_.close(), PaletteStep::close_palette);
    }

    void close_picture(PaletteStep step) {
        if (!failed()) check(picture_.close(), step);
    }

private:
    // Keeps the first failure with its step; true while none happened.
    bool check(common::Failure failure, PaletteStep step) {
        if (common::failed(failure)) stop_.record({failure, place_of(step), failure_line(failure, step)});
        // False after an earlier failure too, not just after this one, so a caller may go on only
        // when every step so far succeeded.
        return !failed();
    }

    std::string failure_line(common::Failure failure, PaletteStep step) const {
        const StepWords words = words_of(step);
        std::string_view subject = words.subject == Subject::console        ? std::string_view("standard output")
                                   : words.subject == Subject::palette_file ? std::string_view(files_.palette.shown)
                                                                            : std::string_view(files_.picture.shown);
        // Qualified because the member of the same name hides the free function.
        return palette::failure_line(subject, failure, words.doing);
    }

    // Held by reference: the names and the console must outlive this object.
    const PictureFiles& files_;
    common::Console& console_;
    common::BlockFile picture_;
    common::TextFile palette_file_;
    common::FirstStop stop_;
};

}  // namespace

common::Stop message_stop(common::Failure failure, PaletteStep step) {
    return {failure, place_of(step), failure_line("standard output", failure, words_of(step).doing)};
}

// The form type stands at byte 8, after the id and the length; "PBM " includes its trailing space.
bool is_picture_form(std::span<const std::byte> start) {
    return holds_text(start, 0, "FORM") && (holds_text(start, 8, "ILBM") || holds_text(start, 8, "PBM "));
}

std::uint16_t colors_for_planes(std::uint8_t planes) {
    switch (planes) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    // 0 marks a plane count that is not supported; range_fits and planes_refusal both rely on it.
    default: return 0;
    }
}

bool range_fits(std::uint16_t colors, ColorRange range) {
    // Added in 32 bits, so 65535 + 1 is 65536 and does not wrap to 0. With 256 colours, 240 + 16
    // fits and 241 + 16 does not; an empty range may start at 256.
    return colors != 0 && std::uint32_t{range.first} + range.count <= colors;
}

bool map_holds(const ColorMap& map, ColorRange range) {
    switch (map.state) {
    case ColorMapState::present: return std::uint64_t{range.first} + range.count <= map.colors;
    // Lets the work go on to read_colors, which then stops the run with the early end of the file
    // instead of a refusal.
    case ColorMapState::cut_short: return true;
    case ColorMapState::missing: return false;
    }
    return false;
}

std::string range_text(ColorRange range) {
    return std::to_string(range.count) + (range.count == 1 ? " colour" : " colours") + " from colour " +
           std::to_string(range.first) + " asked; ";
}

std::optional<std::string> planes_refusal(std::uint8_t planes, ColorRange range) {
    const std::uint16_t colors = colors_for_planes(planes);
    // Tested before the range, so that an unsupported count is named as the reason and not a range
    // that does not fit 0 colours.
    if (colors == 0)
        return std::to_string(planes) + " bit planes; only pictures of 1, 2, 4 or 8 bit planes can be read";
    if (!range_fits(colors, range))
        return range_text(range) + std::to_string(planes) + (planes == 1 ? " bit plane holds " : " bit planes hold ") +
               std::to_string(colors);
    return std::nullopt;
}

std::optional<std::string> map_refusal(const ColorMap& map, ColorRange range) {
    if (map_holds(map, range)) return std::nullopt;
    if (map.state == ColorMapState::missing) return std::string("no colour map (CMAP chunk) in the picture");
    return range_text(range) + "the colour map holds " + std::to_string(map.colors);
}

std::string palette_text(ColorRange range, std::span<const std::byte> color_map) {
    std::string text;
    add_line(text, "; first_color\t\tequ\t" + std::to_string(range.first));
    add_line(text, "; number_of_colors\tequ\t" + std::to_string(range.count));
    add_line(text, "");
    // The second condition ends the lines at the last whole colour if fewer bytes are given than
    // the range asks for.
    for (std::size_t k = 0; k < range.count && 3 * k + 2 < color_map.size(); ++k) {
        std::string line = "\tdb\t";
        add_component(line, color_map[3 * k]);
        line += ", ";
        add_component(line, color_map[3 * k + 1]);
        line += ", ";
        add_component(line, color_map[3 * k + 2]);
        // The number is the colour's place in the picture, not in the range: with first 16, the
        // third line says 18.
        line += "\t; " + std::to_string(range.first + k);
        add_line(text, line);
    }
    return text;
}

Extraction extract_palette(const PictureFiles& files, ColorRange range, common::Console& console) {
    PictureWork work(files, console);
    work.open_picture();
    std::array<std::byte, 1> planes{};
    work.read_at(plane_count_offset, planes, PaletteStep::seek_planes, PaletteStep::read_planes);
    if (work.failed()) return {work.stop(), std::nullopt};

    const std::uint8_t plane_count = std::to_integer<std::uint8_t>(planes[0]);
    // No refusal here means first + count is at most 256, which the buffer for the colours below
    // depends on.
    std::optional<std::string> refusal = planes_refusal(plane_count, range);
    ColorMap map;
    if (!refusal) {
        map = work.find_color_map();
        if (work.failed()) return {work.stop(), std::nullopt};
        refusal = map_refusal(map, range);
    }
    // The start of the file is read only once there is a refusal; its reason then gives way to the
    // plainer one for a file that is no such picture.
    if (refusal && !work.begins_as_picture()) refusal = std::string(no_picture_refusal);
    if (refusal) {
        work.say("Cannot extract a palette of that size from " + files.picture.shown, PaletteStep::size_line);
        work.close_picture(PaletteStep::close_refused);
        // Both members can be set, when the message or the close failed; the caller looks at the
        // stop first.
        return {work.stop(), files.picture.shown + ": " + *refusal};
    }

    work.say("Extracting palette from " + files.picture.shown + " to " + files.palette.shown,
             PaletteStep::extracting_line);
    std::array<std::byte, 3 * max_colors> color_map{};
    // Stays inside the 768 bytes only because the plane test has limited the count to 256.
    std::span<std::byte> wanted(color_map.data(), 3 * std::size_t{range.count});
    // Colour 16 starts 48 bytes into the data of the colour map.
    work.read_colors(map.data_at + 3 * std::uint64_t{range.first}, wanted);
    // The text is built even after a failed read, but write_palette_file then returns before it
    // creates the file, so an existing palette file is left alone.
    work.write_palette_file(palette_text(range, wanted));
    work.close_picture(PaletteStep::close_picture);
    return {work.stop(), std::nullopt};
}

}  // namespace palette
