// TUNECONV: converts an S3M song into an XAT tune file.
//
// usage: TUNECONV.EXE <source> <destination>
//
// The tune file (tune/tune_format.hpp) holds the song's name, global
// volume, speed and tempo, its order list up to the first 255, one 20-byte
// record per instrument and every pattern below the pattern count unpacked
// into 64 rows of 5-byte cells, one cell for each channel up to the highest
// one used. Only the first 65520 bytes of a longer source are converted
// ("WARNING: Source file is too big."). An existing destination is replaced
// only after the user answers Y (or with --yes); one that cannot be opened
// for reading and writing (a read-only file) counts as new. A successful
// run prints nothing. Any file converts, whatever its bytes
// (tune/conversion.hpp); one without the S3M mark gets a warning line on
// standard error, naming it. The exit status and the lines on standard error
// follow the suite's rule (common/program.hpp); the run-time error report
// 203 ends a run whose working memory cannot be had.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "common/dialogue.hpp"
#include "common/files.hpp"
#include "common/program.hpp"
#include "tune/conversion.hpp"

namespace {

constexpr std::array<std::string_view, 6> usage_text = {
    "TUNECONV converter by Kip/xeVol.",
    "This program converts an AdLib S3M song to XAT (Xevol Adlib Tune) format.",
    "",
    "Parameters: TUNECONV.EXE <source> <destination>",
    "Maximum length of source file is 65520 bytes. (Sorry for this...)",
    "",
};

constexpr std::string_view too_big = "WARNING: Source file is too big.";

// For standard error: a source that is no S3M song is converted all the
// same, as it always was, but the user is told what it is not.
std::string no_song_line(const common::FileName& source) {
    return source.typed + ": warning: not an S3M song (no SCRM at offset 44); converted as one all the same";
}

common::Outcome convert(common::Session& session) {
    common::Console& console = session.console;
    common::PendingFailure& pending = session.pending;
    const common::Parameters& parameters = session.parameters;
    if (parameters.count() != 2) {
        common::write_lines(console, usage_text);
        return common::Outcome::usage(common::parameter_count_line(session, 2));
    }
    common::FileName source_name = common::expand_file_name(parameters[1], session.drives);
    common::FileName destination_name = common::expand_file_name(parameters[2], session.drives);

    if (common::same_file(source_name, destination_name)) {
        console.write_line("ERROR: Source and destination files must be different.");
        return common::Outcome::refused(common::same_file_line(source_name, destination_name));
    }

    common::BlockFile source;
    if (common::Failure failure = source.open(source_name, common::Access::read_only); common::failed(failure)) {
        console.write_line("ERROR: Could not open source file.");
        return common::Outcome::failed(failure, common::open_failure_line(source_name, failure));
    }
    // A source read from standard input leaves no answers to be read there.
    if (source.is_console_input()) console.end_input();
    common::FileSource reader(source, pending);
    // The size warning comes before the question. A file's size is known;
    // a stream's only once it has been read, so the song is read from it
    // first, with the byte after it that tells whether more followed. So
    // nothing is created while a slow stream is still being read.
    tune::SourceImage song;
    if (source.is_stream()) {
        if (auto stop = song.read_song(reader)) return common::Outcome::stopped(*stop);
        if (!reader.at_end()) console.write_line(too_big);
    } else {
        auto source_size = source.size();
        pending.record(source_size.failure, source_name.typed);
        if (source_size.value > tune::source_image_size) console.write_line(too_big);
    }

    common::BlockFile destination;
    if (auto answer = common::confirm_overwrite(console, destination, destination_name, session.overwriting);
        answer != common::Overwrite::proceed) {
        console.write_line("Operation cancelled.");
        return common::outcome_of(answer, destination_name);
    }

    pending.record(destination.create(destination_name), destination_name.typed);
    common::FileSink writer(destination, pending);
    tune::Conversion conversion =
        song.holds_song() ? tune::convert_song(song, writer) : tune::convert_song(reader, writer);
    if (conversion.stop) return common::Outcome::stopped(*conversion.stop);
    if (conversion.channels_left_out) console.write_line("WARNING: Channels above 9 are left out.");
    if (destination.is_open()) pending.record(destination.close(), destination_name.typed);
    pending.record(source.close(), source_name.typed);
    common::Outcome outcome = common::completed_writing(destination_name, pending);
    if (!conversion.marked_as_s3m) outcome.tell(no_song_line(source_name));
    return outcome;
}

}  // namespace

int main(int argc, char** argv) { return common::run_program(argc, argv, "TUNECONV", convert); }
