// Fuzz target over HUEDUMP's palette extraction of one picture, on real
// files in a scratch directory made once (under $TMPDIR, else /dev/shm,
// else the system's temporary directory) and removed at the end.
// Input: byte 0 holds flags (bit 0: first colour and count taken modulo
// 257, so that ranges which fit come often; bit 1: the picture spelt in
// lower case, "fuzz.lbm", else "FUZZ.LBM"; bit 2: an old palette file is
// there before; bit 3: standard output is a device; bit 4: the picture
// is read-only, no write bit set); bytes 1-2 and 3-4 the first colour and
// the number of colours, little-endian; the rest is the picture.
// It checks what a user sees, for each kind of picture:
// - read-only: failure 5 at the opening (it is opened for reading and
//   writing, like every source), nothing printed;
// - shorter than 29 bytes: failure 100 at the plane-count read, nothing
//   printed;
// - a range the plane count (byte 28) cannot supply: exactly the line
//   "Cannot extract a palette of that size from " and the picture;
// - then the colour map, the first chunk named CMAP in the list of
//   chunks from byte 12 (an id, a big-endian length, the data padded to
//   an even length) whose 8-byte header lies in the file:
//   - a map whose length / 3 is below first + count, or no map while the
//     file is at least as long as its FORM says (8 + the length at byte
//     4): the same line alone;
//   - no map while the file is shorter than its FORM says (cut short):
//     its colours stand beyond the file's end;
// - a picture that ends before the last colour of the range, with a
//   count above 0: the "Extracting palette from ... to ..." line, then
//   failure 100 at the colour-map read (a count of 0 reads no bytes, so no
//   length fails it);
// - otherwise that line, success, and a palette file (".pal" beside a
//   lower-case picture, ".PAL" else) of the two header lines, the empty
//   line and one line per colour, whose three fields of width 2 are the
//   bytes of the colour in the map, shifted right by 2 (0 to 63);
// and in every case that the picture is unchanged and, but on success, no
// palette file is made and an old one keeps its bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "palette/palette_extraction.hpp"
#include "palette/picture_names.hpp"
#include "tests/fuzz/property.hpp"

namespace {

namespace fs = std::filesystem;
using fuzz::shown;
using palette::PaletteStep;

const std::string old_palette = "; an old palette file\r\n";

// The scratch directory of this process.
class ScratchFolder {
public:
    ScratchFolder() {
        fs::path base = fs::temp_directory_path();
        if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) {
            base = tmpdir;
        } else if (fs::is_directory("/dev/shm")) {
            base = "/dev/shm";
        }
        std::random_device random;
        do {
            path_ = base / ("palette_fuzz." + std::to_string(random()));
        } while (!fs::create_directory(path_));
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class MemoryDevice final : public common::ConsoleDevice {
public:
    explicit MemoryDevice(bool device) : device_(device) {}
    bool is_device() const override { return device_; }
    dos::Failure write(std::string_view bytes) override {
        output.append(bytes);
        return dos::Failure::none;
    }
    std::optional<std::string> read_line() override { return std::nullopt; }
    std::string output;

private:
    bool device_;
};

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fuzz::require(static_cast<bool>(out), "the fuzz target writes its files");
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint16_t little_endian_16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint64_t big_endian_32(std::string_view bytes) {
    std::uint64_t value = 0;
    for (unsigned char byte : bytes.substr(0, 4)) value = value * 256 + byte;
    return value;
}

// Where the picture's colours are, read from its bytes.
struct ColourMapSeen {
    bool refused = false;        // no map, or one too short for the range
    std::uint64_t colour_0 = 0;  // where colour 0 would begin (beyond the end when cut short)
};

ColourMapSeen colour_map_of(std::string_view picture, unsigned first, unsigned count) {
    std::uint64_t chunk = 12;
    while (chunk + 8 <= picture.size()) {
        std::uint64_t length = big_endian_32(picture.substr(chunk + 4));
        if (picture.substr(chunk, 4) == "CMAP") return {length / 3 < first + count, chunk + 8};
        chunk += 8 + length + length % 2;
    }
    bool cut_short = picture.size() < 8 + big_endian_32(picture.substr(4));
    return {!cut_short, chunk + 8};
}

unsigned colours_of_planes(unsigned planes) {
    switch (planes) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// The stop as its report shows it; failure 0 and step 0 for none.
void require_status(const std::optional<common::Stop>& stop, std::uint16_t failure, PaletteStep step,
                    std::string_view property) {
    std::uint16_t got_failure = stop ? dos::number_of(stop->failure) : 0;
    std::uint16_t got_step = stop ? stop->place.step : 0;
    if (got_failure != failure || got_step != static_cast<std::uint16_t>(step) || (stop && stop->place.unit != 5))
        fuzz::fail(property, "failure " + std::to_string(got_failure) + " at step " + std::to_string(got_step));
}

void require_output(const std::string& output, const std::string& expected, std::string_view property) {
    if (output != expected) fuzz::fail(property, shown(output) + ", expected " + shown(expected));
}

[[noreturn]] void fail_line(std::string_view property, std::size_t number, std::string_view line) {
    fuzz::fail(property, "line " + std::to_string(number) + ": " + shown(line));
}

// A field of width 2: a blank or a digit, then a digit.
unsigned field_of_two(std::string_view field, std::size_t number, std::string_view line) {
    if (field.size() != 2 || !(field[0] == ' ' || (field[0] >= '1' && field[0] <= '9')) || field[1] < '0' ||
        field[1] > '9')
        fail_line("a colour component is a decimal field of width 2", number, line);
    return (field[0] == ' ' ? 0u : static_cast<unsigned>(field[0] - '0') * 10) + static_cast<unsigned>(field[1] - '0');
}

// The palette file read back line by line against the picture's colour map.
void check_palette_file(const std::string& text, unsigned first, unsigned count, std::string_view colours) {
    if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") fuzz::fail("the palette file ends with CR LF", shown(text));
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size(); ++number) {
        std::size_t end = text.find("\r\n", at);
        std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 2;
        if (line.find_first_of("\r\n") != std::string_view::npos) fail_line("a palette line holds no CR or LF", number, line);
        if (number == 0) {
            if (line != "; first_color\t\tequ\t" + std::to_string(first))
                fail_line("the first line gives the first colour", number, line);
        } else if (number == 1) {
            if (line != "; number_of_colors\tequ\t" + std::to_string(count))
                fail_line("the second line gives the number of colours", number, line);
        } else if (number == 2) {
            if (!line.empty()) fail_line("the third line is empty", number, line);
        } else {
            unsigned colour = first + static_cast<unsigned>(number - 3);
            std::string tail = "\t; " + std::to_string(colour);
            if (number - 3 >= count) fail_line("one line per colour and no more", number, line);
            if (line.size() != 4 + 10 + tail.size() || line.substr(0, 4) != "\tdb\t" || line.substr(6, 2) != ", " ||
                line.substr(10, 2) != ", " || line.substr(14) != tail)
                fail_line("a colour line is TAB db TAB, three fields, TAB ; and the colour", number, line);
            for (unsigned c = 0; c < 3; ++c) {
                unsigned component = field_of_two(line.substr(4 + 4 * c, 2), number, line);
                auto byte = static_cast<unsigned char>(colours[3 * (colour - first) + c]);
                if (component > 63 || component != byte >> 2u)
                    fail_line("a component is the picture's byte shifted right by 2", number, line);
            }
        }
    }
    if (number != 3 + count) fuzz::fail("the palette file has 3 + count lines", std::to_string(number) + " lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder folder;
    if (size < 5) return 0;
    std::uint8_t flags = data[0];
    unsigned first = little_endian_16(data + 1);
    unsigned count = little_endian_16(data + 3);
    if (flags & 1) {
        first %= 257;
        count %= 257;
    }
    bool lower_case = flags & 2;
    bool old_file_there = flags & 4;
    bool read_only = flags & 16;
    std::string_view picture(reinterpret_cast<const char*>(data) + 5, size - 5);

    const fs::path picture_path = folder.path() / (lower_case ? "fuzz.lbm" : "FUZZ.LBM");
    const fs::path palette_path = folder.path() / (lower_case ? "fuzz.pal" : "FUZZ.PAL");
    const fs::path other_palette = folder.path() / (lower_case ? "FUZZ.PAL" : "fuzz.pal");
    fs::remove(picture_path);
    write_file(picture_path, picture);
    if (read_only)
        fs::permissions(picture_path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    if (old_file_there) write_file(palette_path, old_palette);

    std::string directory = folder.path().string() + "/";
    common::SearchMatch match;
    match.name = "FUZZ.LBM";
    match.host_name = picture_path.filename().string();
    // The host form of an absolute host directory is itself.
    palette::PictureFiles files = palette::picture_files({directory, directory}, match);

    MemoryDevice device(flags & 8);
    palette::Extraction extraction;
    {
        common::PendingFailure io;
        common::Console console(device, io);
        extraction = palette::extract_palette(
            files, {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(count)}, console);
    }
    const std::optional<common::Stop>& status = extraction.stop;
    bool refused = false;

    const std::string extracting = "Extracting palette from " + directory + "FUZZ.LBM to " + directory + "FUZZ.PAL\r\n";
    bool written = false;
    // A read-only picture is read like any other: it is only read.
    if (picture.size() < 29) {
        require_status(status, 100, PaletteStep::read_planes, "a picture shorter than 29 bytes fails with 100");
        require_output(device.output, "", "a picture shorter than 29 bytes prints nothing");
    } else if (unsigned colours = colours_of_planes(static_cast<unsigned char>(picture[28]));
               colours == 0 || first + count > colours) {
        require_status(status, 0, PaletteStep{}, "a range that does not fit is no failure");
        require_output(device.output, "Cannot extract a palette of that size from " + directory + "FUZZ.LBM\r\n",
                       "a range that does not fit prints the size message alone");
        refused = true;
    } else if (ColourMapSeen map = colour_map_of(picture, first, count); map.refused) {
        require_status(status, 0, PaletteStep{}, "a colour map that cannot supply the range is no failure");
        require_output(device.output, "Cannot extract a palette of that size from " + directory + "FUZZ.LBM\r\n",
                       "a colour map that cannot supply the range prints the size message alone");
        refused = true;
    } else if (picture.size() < map.colour_0 + 3 * (first + count)) {
        // A range of no colours ends where it starts: beyond the end of the
        // file it fails too.
        require_status(status, 100, PaletteStep::read_color_map, "a picture that ends before the range's end fails with 100");
        require_output(device.output, extracting, "a picture that ends inside the range prints the extracting line");
    } else {
        require_status(status, 0, PaletteStep{}, "a picture that holds the range succeeds");
        require_output(device.output, extracting, "a picture that holds the range prints the extracting line");
        std::string_view colours = count > 0 ? picture.substr(map.colour_0 + 3 * first, 3 * count) : std::string_view();
        check_palette_file(read_file(palette_path), first, count, colours);
        written = true;
    }
    fuzz::require(extraction.refusal.has_value() == refused, "a picture is refused exactly when its range does not fit");
    if (!written) {
        if (old_file_there) {
            if (read_file(palette_path) != old_palette)
                fuzz::fail("an old palette file keeps its bytes when nothing is extracted", shown(read_file(palette_path)));
        } else if (fs::exists(palette_path)) {
            fuzz::fail("no palette file is made when nothing is extracted");
        }
    }
    fuzz::require(!fs::exists(other_palette), "the palette file is named after the picture's own spelling");
    if (read_file(picture_path) != picture) fuzz::fail("the picture is left unchanged");

    fs::remove(palette_path);
    return 0;
}
