// The run of WAVETAB and WAVESTEP.
#include "sine/sine_main.hpp"

#include <optional>
#include <string>

#include "common/dialogue.hpp"
#include "common/files.hpp"
#include "common/include_command.hpp"
#include "common/runtime_error.hpp"

namespace sine {
namespace {

// Checks and parses the parameters, asks before overwriting, then creates the output file, lets
// write_table fill it and closes it. generate_table returns nothing: wrong parameters end in the
// usage text, a refusal in a message, and a broken table limit in the run-time error report.
// ParameterParser gathers parse failures in one flag, so a single test after the last parameter
// covers them all.
constexpr int parameter_count = 8;

void print_usage(common::Console& console, const SineProgram& program) {
    common::write_lines(console, program.usage_head);
    for (std::string_view command : common::include_usage_lines) {
        std::string line(" ");
        line += command;
        console.write_line(line);
    }
}

// Every parameter is parsed, whatever failed before it, so that any mix of
// faults leads to the same usage text.
class ParameterParser {
public:
    explicit ParameterParser(const common::Parameters& parameters) : parameters_(parameters) {}

    std::int32_t integer(int n) { return remembered(common::parse_integer(parameters_[n])); }
    Real real(int n) { return remembered(parse_real(parameters_[n])); }
    bool failed() const { return failed_; }

private:
    template <typename T>
    T remembered(std::optional<T> value) {
        // The flag is set here and never cleared; the failed parameter itself reads as 0, which
        // must not be used before failed() is asked.
        if (!value) failed_ = true;
        return value.value_or(T{});
    }

    const common::Parameters& parameters_;
    bool failed_ = false;
};

}  // namespace

void generate_table(common::Session& session, const SineProgram& program) {
    common::Console& console = session.console;
    const common::Parameters& parameters = session.parameters;
    // The reads by position below rely on all eight parameters being there.
    if (parameters.count() != parameter_count) {
        print_usage(console, program);
        return;
    }
    common::FileName output_name = common::expand_file_name(parameters[2], session.drives);
    TableRequest request{};
    // An unmatched command is not acted on yet; it is tested together with the parse flag, after
    // the numbers.
    request.code = common::match_include_command(parameters[1]);
    ParameterParser parse(parameters);
    // A count of 0 or below is no parse failure and reaches write_table as it is.
    request.entry_count = parse.integer(3);
    request.minimum = parse.real(4);
    request.maximum = parse.real(5);
    request.minimum_difference = parse.real(6);
    request.start_angle = parse.real(7);
    request.end_angle = parse.real(8);
    if (request.code == common::no_include_command || parse.failed()) {
        print_usage(console, program);
        return;
    }

    common::TextFile output(session.io);
    // Asked before create, so a refusal returns without create having been called; `output` is
    // handed to the question and closed on this path too.
    if (common::confirm_overwrite(console, session.io, output, output_name) == common::Overwrite::refuse) {
        console.write_line("ERROR: Operation cancelled.");
        output.close();
        return;
    }

    output.create(output_name);
    TableStatus status = write_table(program.kind, request, output);
    // Closing writes out the text of the entries before a broken limit.
    output.close();
    // Reported after the close, so the entries written before the limit are already out. The step
    // goes into the report as its 16-bit number, for example 4 for the angle step.
    if (!status.ok())
        common::end_with_runtime_error(console, status.failure,
                                       {common::ErrorUnit::sine_tables, static_cast<std::uint16_t>(status.step)});
}

}  // namespace sine
