// The conversion: the plan from the song's header and tables, the build of
// the output image, and the thin part that reads the song and writes the
// tune file.
#include "tune/conversion.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "tune/tune_format.hpp"

namespace tune {
namespace {

// Where an S3M song keeps what the conversion reads.
namespace s3m {
inline constexpr std::size_t song_name_at = 0x00;
inline constexpr std::size_t order_number_at = 0x20;       // OrdNum
inline constexpr std::size_t instrument_number_at = 0x22;  // InsNum
inline constexpr std::size_t global_volume_at = 0x30;
inline constexpr std::size_t initial_speed_at = 0x31;
inline constexpr std::size_t initial_tempo_at = 0x32;
inline constexpr std::size_t orders_at = 0x60;
inline constexpr std::size_t mark_at = 0x2C;
inline constexpr std::string_view mark = "SCRM";
// The order list stops at the first entry of this value, even when OrdNum counts further entries
// behind it.
inline constexpr std::uint8_t end_of_orders = 255;
// Instrument and pattern pointers in the song count units of 16 bytes, so a pointer of 0x0012
// means byte 0x120.
inline constexpr std::size_t paragraph = 16;

// Within an instrument.
inline constexpr std::size_t instrument_type_at = 0x00;
inline constexpr std::size_t adlib_registers_at = 0x10;  // then the default volume at 1Ch
inline constexpr std::size_t c2_speed_at = 0x20;

// Within a pattern: the length word, then the packed rows. A row is
// entries ended by a flag byte 0.
inline constexpr std::size_t packed_rows_at = 2;
// The low five bits of the flag byte name the channel and the upper three say which fields follow.
// Flag 0x63 is channel 3 with a note, an instrument and a volume, so three more bytes belong to
// the entry.
inline constexpr std::uint8_t channel_bits = 0x1F;
inline constexpr std::uint8_t note_follows = 0x20;     // note, instrument
inline constexpr std::uint8_t volume_follows = 0x40;   // volume
inline constexpr std::uint8_t command_follows = 0x80;  // command, info
}  // namespace s3m

// The bytes read of the song. Beyond them every byte counts as 0.
class SongBytes {
public:
    explicit SongBytes(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::uint8_t byte(std::size_t at) const {
        // Because of this zero, callers can follow offsets taken from the song without checking
        // them first. Where a real 0 must be told from a missing byte, they ask holds().
        return at < bytes_.size() ? std::to_integer<std::uint8_t>(bytes_[at]) : 0;
    }
    // Low byte first. Each half is bounded on its own, so a word cut by the end of the song keeps
    // its low byte and gets 0 as its high byte.
    std::uint16_t word(std::size_t at) const { return static_cast<std::uint16_t>(byte(at) | byte(at + 1) << 8); }
    // Whether all `count` bytes from `at` on were read.
    bool holds(std::size_t at, std::size_t count) const { return at <= size() && count <= size() - at; }

private:
    // A view only: the song's buffer has to outlive this object.
    std::span<const std::byte> bytes_;
};

// The table lies directly behind the order list as the song counts it, so this takes the full
// OrdNum and not the plan's order count, which may be smaller. With OrdNum 32 the table starts at
// 0x60 + 0x20 = 0x80.
std::size_t instrument_table_at(const SongBytes& song) { return s3m::orders_at + song.word(s3m::order_number_at); }

std::size_t pattern_table_at(const SongBytes& song) {
    // Behind InsNum entries, also when the instrument count was cut.
    return instrument_table_at(song) + 2 * std::size_t{song.word(s3m::instrument_number_at)};
}

bool carries_s3m_mark(const SongBytes& song) {
    if (!song.holds(s3m::mark_at, s3m::mark.size())) return false;
    for (std::size_t i = 0; i < s3m::mark.size(); ++i)
        if (song.byte(s3m::mark_at + i) != static_cast<std::uint8_t>(s3m::mark[i])) return false;
    return true;
}

// Nothing is bounded here: the caller must pass an image that reaches past `at`.
void put_byte(std::span<std::byte> image, std::size_t at, std::uint8_t value) { image[at] = std::byte{value}; }

void put_word(std::span<std::byte> image, std::size_t at, std::uint16_t value) {
    put_byte(image, at, static_cast<std::uint8_t>(value & 0xFF));
    put_byte(image, at + 1, static_cast<std::uint8_t>(value >> 8));
}

// Always writes `count` bytes; those the song does not have arrive as 0.
void copy_bytes(const SongBytes& song, std::size_t from, std::size_t count, std::span<std::byte> image,
                std::size_t to) {
    for (std::size_t i = 0; i < count; ++i) put_byte(image, to + i, song.byte(from + i));
}

// Leaves out the channel count, which is known only after the patterns are unpacked; build_tune
// adds it then.
void build_fixed_header(const SongBytes& song, const TunePlan& plan, std::span<std::byte> header) {
    for (std::size_t i = 0; i < format::signature.size(); ++i)
        put_byte(header, format::signature_at + i, static_cast<std::uint8_t>(format::signature[i]));
    put_byte(header, format::format_byte_at, format::format_byte_value);
    copy_bytes(song, s3m::song_name_at, format::song_name_size, header, format::song_name_at);
    put_word(header, format::order_count_at, plan.order_count);
    put_word(header, format::instrument_count_at, plan.instrument_count);
    put_word(header, format::pattern_count_at, plan.pattern_count);
    put_byte(header, format::global_volume_at, song.byte(s3m::global_volume_at));
    put_byte(header, format::initial_speed_at, song.byte(s3m::initial_speed_at));
    put_byte(header, format::initial_tempo_at, song.byte(s3m::initial_tempo_at));
    put_word(header, format::pattern_area_offset_at, plan.pattern_area_offset);
}

void build_instrument_records(const SongBytes& song, const TunePlan& plan, std::span<std::byte> header) {
    const std::size_t table = instrument_table_at(song);
    for (std::size_t k = 0; k < plan.instrument_count; ++k) {
        // The plan counts only table entries that were read whole, but the instrument an entry
        // points to may still lie past the end. Its record is then filled with zeros.
        const std::size_t instrument = s3m::paragraph * song.word(table + 2 * k);
        const std::size_t record = format::instruments_at + format::instrument_record_size * k;
        copy_bytes(song, instrument + s3m::c2_speed_at, format::c2_speed_size, header, record + format::c2_speed_at);
        // The twelve registers and the default volume lie together in both.
        copy_bytes(song, instrument + s3m::adlib_registers_at, format::adlib_registers_size + 1, header,
                   record + format::adlib_registers_at);
        put_byte(header, record + format::instrument_type_at, song.byte(instrument + s3m::instrument_type_at));
    }
}

// The unpacking of the packed rows of every pattern into its grid.
class Unpacker {
public:
    explicit Unpacker(const SongBytes& song) : song_(song) {}

    // The highest channel and the left-out flag carry over from one call to the next, so one
    // Unpacker has to see all patterns of a song.
    void unpack(std::uint16_t pointer, std::span<std::byte> grid) {
        // Filled first, because the packed rows name only the fields that are present. Whatever
        // they skip, or whatever is missing after an early end, stays at no_value.
        std::fill(grid.begin(), grid.end(), std::byte{format::no_value});
        const std::size_t start = s3m::paragraph * pointer;
        if (pointer == 0 || start >= song_.size()) return;  // an empty pattern
        // The length word is stepped over and not used. The unpacking ends after the last row or
        // where the bytes read end.
        at_ = start + s3m::packed_rows_at;
        for (int row = 0; row < format::rows_per_pattern; ++row)
            if (!unpack_row(grid.subspan(grid_row_size * static_cast<std::size_t>(row), grid_row_size))) return;
    }

    int highest_channel() const { return highest_channel_; }
    bool channels_left_out() const { return channels_left_out_; }

private:
    // False when the packed rows ran past the bytes read: the pattern ends.
    bool unpack_row(std::span<std::byte> row) {
        while (song_.holds(at_, 1)) {
            // A flag with only channel bits, such as 0x05, brings no field: nothing is stored and
            // the channel does not count as used.
            const std::uint8_t flag = song_.byte(at_++);
            if (flag == 0) return true;
            const int channel = flag & s3m::channel_bits;
            // The order of these three lines is the order of the fields in the song, and each call
            // moves at_ past its field. Swapping them would read a volume as a note.
            if ((flag & s3m::note_follows) && !take_field(row, channel, format::note_at, 2)) return false;
            if ((flag & s3m::volume_follows) && !take_field(row, channel, format::volume_at, 1)) return false;
            if ((flag & s3m::command_follows) && !take_field(row, channel, format::command_at, 2)) return false;
        }
        return false;
    }

    // One field of an entry: stored in the channel's cell when the channel
    // has one, consumed either way. False when its bytes were not all read.
    bool take_field(std::span<std::byte> row, int channel, std::size_t field_at, std::size_t size) {
        // Checked for the whole field before anything is stored, so a cell never holds half a note
        // and instrument pair.
        if (!song_.holds(at_, size)) return false;
        if (channel < format::most_channels) {
            const std::size_t cell = format::cell_size * static_cast<std::size_t>(channel);
            for (std::size_t i = 0; i < size; ++i) row[cell + field_at + i] = std::byte{song_.byte(at_ + i)};
            highest_channel_ = std::max(highest_channel_, channel);
        } else {
            // Set only when a field is really dropped. The field's bytes are still consumed below,
            // so the next flag is read from the right place.
            channels_left_out_ = true;
        }
        at_ += size;
        return true;
    }

    const SongBytes& song_;
    std::size_t at_ = 0;
    // Starts at -1 so that a song without any stored field gives 0 channels once 1 is added.
    int highest_channel_ = -1;
    bool channels_left_out_ = false;
};

}  // namespace

std::size_t TunePlan::header_block_size() const { return format::paragraph * pattern_area_offset; }

// Counts each pattern as a full grid, since the channel count is not known before unpacking. The
// rows written may be shorter.
std::size_t TunePlan::output_image_size() const { return header_block_size() + grid_size * pattern_count; }

// Reads only the header and tables, so the size of the output image is known before it is
// allocated. A song cut short still gives a plan, as missing bytes count as 0.
TunePlan plan_tune(std::span<const std::byte> bytes) {
    const SongBytes song(bytes);
    TunePlan plan;
    const std::size_t most_orders = std::min<std::size_t>(song.word(s3m::order_number_at), format::order_list_size);
    std::size_t orders = 0;
    while (orders < most_orders && song.byte(s3m::orders_at + orders) != s3m::end_of_orders) ++orders;
    plan.order_count = static_cast<std::uint16_t>(orders);

    std::uint8_t highest_pattern = 0;
    for (std::size_t i = 0; i < orders; ++i) {
        const std::uint8_t entry = song.byte(s3m::orders_at + i);
        // Markers stay in the order list that is copied but name no pattern, so they must not
        // raise the count.
        if (entry != format::marker_entry) highest_pattern = std::max(highest_pattern, entry);
    }
    // Patterns are numbered from 0, so orders 2, 5, 3 give 6 patterns, including those no order
    // names. An empty order list still gives 1.
    plan.pattern_count = static_cast<std::uint16_t>(highest_pattern + 1);

    const std::size_t table = instrument_table_at(song);
    // The comparison keeps the unsigned subtraction from wrapping when the song ends before the
    // table. Half an entry is not counted: a table at 0x80 in a song of 0x85 bytes has 2 whole
    // entries.
    const std::size_t whole_entries = song.size() > table ? (song.size() - table) / 2 : 0;
    plan.instrument_count =
        static_cast<std::uint16_t>(std::min<std::size_t>(song.word(s3m::instrument_number_at), whole_entries));
    plan.pattern_area_offset = static_cast<std::uint16_t>(format::pattern_area_offset(plan.instrument_count));
    return plan;
}

std::span<const std::byte> TuneImage::header_block() const { return bytes.first(plan.header_block_size()); }

// Rows lie grid_row_size apart in the image, but only the leading part for the channels in use is
// handed out.
std::span<const std::byte> TuneImage::row(std::size_t pattern, int row) const {
    return bytes.subspan(plan.header_block_size() + grid_size * pattern + grid_row_size * static_cast<std::size_t>(row),
                         format::row_size(channel_count));
}

// The plan must come from plan_tune on the same bytes, and output_image must hold at least
// plan.output_image_size() bytes. The result views that memory and does not own it.
TuneImage build_tune(std::span<const std::byte> bytes, const TunePlan& plan, std::span<std::byte> output_image) {
    const SongBytes song(bytes);
    std::span<std::byte> header = output_image.first(plan.header_block_size());
    // The caller's memory may be uninitialized, so header bytes that no later step sets must be
    // cleared here.
    std::fill(header.begin(), header.end(), std::byte{0});
    build_fixed_header(song, plan, header);
    copy_bytes(song, s3m::orders_at, plan.order_count, header, format::order_list_at);
    build_instrument_records(song, plan, header);

    Unpacker unpacker(song);
    const std::size_t patterns = pattern_table_at(song);
    // A pattern whose table entry lies past the bytes read gets pointer 0 and so becomes an empty
    // grid.
    for (std::size_t l = 0; l < plan.pattern_count; ++l)
        unpacker.unpack(song.word(patterns + 2 * l), output_image.subspan(header.size() + grid_size * l, grid_size));

    TuneImage tune;
    tune.plan = plan;
    // Channels below the highest one used are kept even if silent: if only channel 5 has fields,
    // the count is 6.
    tune.channel_count = static_cast<std::uint16_t>(unpacker.highest_channel() + 1);
    tune.channels_left_out = unpacker.channels_left_out();
    put_word(header, format::channel_count_at, tune.channel_count);
    tune.bytes = output_image.first(plan.output_image_size());
    return tune;
}

namespace {

// What the run could not have, for standard error.
std::string memory_line(std::string_view image, std::size_t size) {
    return "not enough memory: the image of " + std::string(image) + " needs " + std::to_string(size) + " bytes";
}

void write_tune(const TuneImage& tune, common::ByteSink& destination) {
    destination.write(tune.header_block());
    if (tune.channel_count == 0) return;  // the rows would write nothing
    for (std::size_t pattern = 0; pattern < tune.plan.pattern_count; ++pattern)
        for (int row = 0; row < format::rows_per_pattern; ++row) destination.write(tune.row(pattern, row));
}

}  // namespace

std::optional<common::Stop> SourceImage::read_song(common::ByteSource& source) {
    // The nothrow form returns null on failure, which becomes a Stop below instead of an
    // exception.
    bytes_.reset(new (std::nothrow) std::byte[source_image_size]);
    if (!bytes_)
        return common::Stop{common::Failure::out_of_memory, place_of(ConversionStep::source_image),
                            memory_line("the song", source_image_size)};
    // The song may be shorter than the buffer; size_ marks where the bytes that were read end.
    size_ = source.read({bytes_.get(), source_image_size});
    return std::nullopt;
}

Conversion convert_song(const SourceImage& image, common::ByteSink& destination) {
    const std::span<const std::byte> song = image.song();
    const TunePlan plan = plan_tune(song);
    const std::size_t output_size = plan.output_image_size();
    // Left uninitialized, as build_tune sets the whole header block and every grid.
    std::unique_ptr<std::byte[]> output_image(new (std::nothrow) std::byte[output_size]);
    if (!output_image)
        return {common::Stop{common::Failure::out_of_memory, place_of(ConversionStep::output_image),
                             memory_line("the tune file", output_size)}};

    const TuneImage tune = build_tune(song, plan, {output_image.get(), output_size});
    // Writing starts only after the whole image is built, so a failed allocation leaves the
    // destination untouched. It also has to finish before output_image is freed on return.
    write_tune(tune, destination);
    // Left-out channels and a missing mark are only reported to the caller; the tune has been
    // written either way.
    return {std::nullopt, tune.channels_left_out, carries_s3m_mark(SongBytes(song))};
}

Conversion convert_song(common::ByteSource& source, common::ByteSink& destination) {
    SourceImage image;
    if (auto stop = image.read_song(source)) return {stop};
    return convert_song(image, destination);
}

}  // namespace tune
