// libFuzzer target of the tune conversion: any bytes as the song read.
// Besides the sanitizers' checks (nothing read or written outside the
// images, no undefined behaviour), it checks that the tune file agrees with
// itself: its length, its header fields against the body and the song,
// and that the conversion over a source and a destination writes exactly
// the same bytes in the same pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "tune/conversion.hpp"
#include "tune/tune_format.hpp"

namespace {

// Ends the run at the first property that fails, so a check in check_header may rely on those
// before it.
void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "tune conversion: %s\n", what);
    std::abort();
}

// An offset past the end reads as 0, so a song too short for a field is compared as if zeros
// followed it.
std::uint8_t byte_of(std::span<const std::byte> bytes, std::size_t at) {
    return at < bytes.size() ? std::to_integer<std::uint8_t>(bytes[at]) : 0;
}

// Low byte first, each byte bounded on its own: a lone last byte 34h reads as 0034h.
std::uint16_t word_of(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(byte_of(bytes, at) | byte_of(bytes, at + 1) << 8);
}

// Covers from up to but not including to. Unlike byte_of it does not bound its offsets, so to must
// not exceed the size of bytes.
bool all_zero(std::span<const std::byte> bytes, std::size_t from, std::size_t to) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(to), [](std::byte b) { return b == std::byte{0}; });
}

class SpanSource final : public common::ByteSource {
public:
    explicit SpanSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    bool at_end() override { return at_ >= bytes_.size(); }
    std::size_t read(std::span<std::byte> buffer) override {
        // at_ never passes the size, so the subtraction cannot wrap. The last read may be short,
        // and any after it returns 0.
        std::size_t n = std::min(buffer.size(), bytes_.size() - at_);
        std::memcpy(buffer.data(), bytes_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::span<const std::byte> bytes_;
    std::size_t at_ = 0;
};

class VectorSink final : public common::ByteSink {
public:
    void write(std::span<const std::byte> bytes) override {
        // The size of each write is kept beside the joined bytes, because the bytes alone cannot
        // show where one write ended.
        writes.push_back(bytes.size());
        this->bytes.insert(this->bytes.end(), bytes.begin(), bytes.end());
    }
    std::vector<std::byte> bytes;
    std::vector<std::size_t> writes;
};

void check_header(std::span<const std::byte> song, std::span<const std::byte> file, const tune::TuneImage& tune) {
    namespace fmt = tune::format;
    const std::size_t channels = word_of(file, fmt::channel_count_at);
    const std::size_t orders = word_of(file, fmt::order_count_at);
    const std::size_t instruments = word_of(file, fmt::instrument_count_at);
    const std::size_t patterns = word_of(file, fmt::pattern_count_at);
    const std::size_t offset = word_of(file, fmt::pattern_area_offset_at);

    require(channels == tune.channel_count && channels <= 9, "channel count");
    // The offset counts units of 16 bytes, and a pattern takes 320 bytes per channel. With offset
    // 21, 2 patterns and 9 channels the file has 336 + 5760 = 6096 bytes.
    require(file.size() == 16 * offset + patterns * 320 * channels, "length against the header");
    require(std::memcmp(file.data(), "XAT\x10", 4) == 0, "signature and format byte");
    for (std::size_t i = 0; i < 28; ++i) require(byte_of(file, 4 + i) == byte_of(song, i), "song name");
    require(all_zero(file, 32, 36) && all_zero(file, 44, 48) && all_zero(file, 51, 62), "zero fields");
    for (std::size_t i = 0; i < 3; ++i)
        require(byte_of(file, 48 + i) == byte_of(song, 0x30 + i), "volume, speed, tempo");

    require(orders <= 256 && orders <= word_of(song, 0x20), "order count");
    std::size_t highest = 0;
    for (std::size_t i = 0; i < orders; ++i) {
        const std::uint8_t entry = byte_of(file, 64 + i);
        require(entry != 255, "255 among the order entries");
        require(entry == byte_of(song, 0x60 + i), "order entry copied");
        // 254 stays in the order list but does not count as a pattern number: entries 0, 254, 3
        // give highest 3 and so 4 patterns.
        if (entry != 254) highest = std::max<std::size_t>(highest, entry);
    }
    // Stopping early needs a 255 as the next song byte: with a length of 10 and 255 at index 4,
    // orders must be 4.
    require(orders == std::min<std::size_t>(256, word_of(song, 0x20)) || byte_of(song, 0x60 + orders) == 255,
            "the order list ends at 255, OrdNum or 256 entries");
    require(all_zero(file, 64 + orders, 320), "rest of the order list area");
    // A list that is empty or holds only 254 leaves highest at 0, so one pattern is still
    // expected.
    require(patterns == highest + 1 && patterns <= 254, "pattern count");

    // The pointer table starts after the song's full order count, not the count cut to 256 or at a
    // 255. Half an entry at the song's end is dropped: 5 bytes left give 2 entries.
    const std::size_t table = 0x60 + std::size_t{word_of(song, 0x20)};
    const std::size_t whole_entries = song.size() > table ? (song.size() - table) / 2 : 0;
    require(instruments == std::min<std::size_t>(word_of(song, 0x22), whole_entries),
            "instrument count: InsNum cut to the pointer entries read");
    // The division rounds down, yet room always remains after the records: 3 instruments give
    // offset 24, 384 bytes for 380 used; 4 give 26, 416 bytes for 400 used.
    require(offset == 21 + 5 * instruments / 4, "pattern-area offset");
    require(16 * offset > 320 + 20 * instruments && 16 * offset <= 336 + 20 * instruments, "header block size");
    for (std::size_t k = 0; k < instruments; ++k)
        require(all_zero(file, 320 + 20 * k + 17, 320 + 20 * k + 19), "zero bytes of an instrument record");
    require(all_zero(file, 320 + 20 * instruments, 16 * offset), "zero bytes up to the pattern area");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The program reads at most one source image of the song.
    std::span<const std::byte> song(reinterpret_cast<const std::byte*>(data), std::min(size, tune::source_image_size));

    const tune::TunePlan plan = tune::plan_tune(song);
    // Exactly as large as planned, so that the sanitizer sees any store
    // beyond it.
    std::vector<std::byte> image(plan.output_image_size());
    const tune::TuneImage tune = tune::build_tune(song, plan, image);

    std::vector<std::byte> file(tune.header_block().begin(), tune.header_block().end());
    std::vector<std::size_t> pieces{file.size()};
    // Without channels the file is the header block alone, so no row pieces are expected.
    if (tune.channel_count > 0)
        for (std::size_t pattern = 0; pattern < plan.pattern_count; ++pattern)
            for (int row = 0; row < 64; ++row) {
                auto bytes = tune.row(pattern, row);
                file.insert(file.end(), bytes.begin(), bytes.end());
                pieces.push_back(bytes.size());
            }
    check_header(song, file, tune);

    // The same song now goes through the source and destination interface, with the image built
    // above as the reference.
    SpanSource source(song);
    VectorSink destination;
    destination.bytes.reserve(file.size());
    destination.writes.reserve(pieces.size());
    const tune::Conversion status = tune::convert_song(source, destination);
    require(!status.stop, "the conversion failed");
    require(status.channels_left_out == tune.channels_left_out, "channels left out");
    require(destination.bytes == file, "the written file differs from the image");
    // Equal bytes split at other places would pass the comparison above and fail here.
    require(destination.writes == pieces, "the header block in one write, then one write per row");
    return 0;
}
