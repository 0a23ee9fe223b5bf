// DATA2SRC: turns any data file into an include file.
//
// usage: DATA2SRC.EXE <command> <source file> <destination file>
//
// The command (-ab, -aw, -ad, -pb, -pw, -pd) picks bytes, words or
// doublewords in assembly style (db, dw, dd lines) or Turbo Pascal style
// (comma-separated lists for a typed constant). Each element is written as
// a decimal number, eight to a line. An existing destination is replaced
// only after the user answers Y (or with --yes). The exit status and the
// lines on standard error follow the suite's rule (common/program.hpp).
#include <array>
#include <optional>
#include <string_view>

#include "common/dialogue.hpp"
#include "common/files.hpp"
#include "common/include_command.hpp"
#include "common/program.hpp"
#include "datainc/data_writer.hpp"

namespace {

constexpr std::array<std::string_view, 6> usage_head = {
    "DATA2SRC by Kip/xeVol.",
    "This utility converts a data file into an include-style one.",
    "Parameters:",
    "DATA2SRC.EXE <command> <source file> <destination file>",
    "",
    "Commands are:",
};

constexpr int parameter_count = 3;

common::Outcome print_usage(common::Session& session) {
    common::write_lines(session.console, usage_head);
    common::write_lines(session.console, common::include_usage_lines);
    return common::Outcome::usage(common::parameter_count_line(session, parameter_count));
}

common::Outcome convert(common::Session& session) {
    common::Console& console = session.console;
    common::PendingFailure& pending = session.pending;
    const common::Parameters& parameters = session.parameters;
    if (parameters.count() != parameter_count) return print_usage(session);
    std::string_view command = parameters[1];
    common::FileName source_name = common::expand_file_name(parameters[2], session.drives);
    common::FileName destination_name = common::expand_file_name(parameters[3], session.drives);

    const std::optional<common::IncludeFormat> format = common::match_include_command(command);
    if (!format) {
        console.write_line("ERROR: Invalid command.");
        return common::Outcome::refused(common::not_an_include_command(command));
    }
    if (common::same_file(source_name, destination_name)) {
        console.write_line("ERROR: Source and destination files must be different.");
        return common::Outcome::refused(common::same_file_line(source_name, destination_name));
    }

    common::BlockFile source;
    if (common::Failure failure = source.open(source_name, common::Access::read_only); common::failed(failure)) {
        console.write_line("ERROR: File not found.");
        return common::Outcome::failed(failure, common::open_failure_line(source_name, failure));
    }
    // A source read from standard input leaves no answers to be read there.
    if (source.is_console_input()) console.end_input();

    common::TextFile destination;
    if (auto answer = common::confirm_overwrite(console, destination, destination_name, session.overwriting);
        answer != common::Overwrite::proceed) {
        console.write_line("ERROR: Operation cancelled.");
        return common::outcome_of(answer, destination_name);
    }

    pending.record(destination.create(destination_name), destination_name.typed);
    common::FileSource reader(source, pending);
    common::TextFileSink writer(destination, pending);
    datainc::write_data(*format, reader, writer);
    pending.record(destination.close(), destination_name.typed);
    pending.record(source.close(), source_name.typed);
    return common::completed_writing(destination_name, pending);
}

}  // namespace

int main(int argc, char** argv) { return common::run_program(argc, argv, "DATA2SRC", convert); }
