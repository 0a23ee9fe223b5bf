// The run of WAVETAB and WAVESTEP.
#include "sine/main_flow.hpp"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "common/dialogue.hpp"
#include "common/files.hpp"
#include "common/include_command.hpp"

namespace sine {
namespace {

// Runs a table program from its parsed command line to the closed output file. The parameter count
// is checked first, then the include command and the six numbers are read, and any fault ends in
// the usage text. Only a request without faults reaches the overwrite question, the table writer
// and the closing of the file. File failures gather in the session's pending failure, while a
// broken limit of the table comes back in the table result.
constexpr int parameter_count = 8;

common::Outcome print_usage(common::Session& session, const SineProgram& program, common::Diagnostic why) {
    common::write_lines(session.console, program.usage_head);
    for (std::string_view command : common::include_usage_lines) {
        std::string line(" ");
        line += command;
        session.console.write_line(line);
    }
    return common::Outcome::usage(std::move(why));
}

// What the parameters after the output file are, for standard error.
constexpr std::array<std::string_view, parameter_count + 1> parameter_names = {
    "", "", "", "number of entries", "minimum", "maximum", "minimum difference", "start angle", "end angle",
};

// Every parameter is parsed, whatever failed before it, so that any mix of
// faults leads to the same usage text; the first fault is told.
class ParameterParser {
public:
    // Keeps a reference, so the parameters must outlive the parser.
    explicit ParameterParser(const common::Parameters& parameters) : parameters_(parameters) {}

    std::int32_t integer(int n) { return remembered(n, common::parse_integer(parameters_[n]), "an integer"); }
    Real real(int n) { return remembered(n, parse_real(parameters_[n]), "a real number within the range of a real"); }
    const std::optional<common::Diagnostic>& fault() const { return fault_.value(); }

private:
    // A fault yields T{}, that is 0, so parsing can go on; the value means nothing until fault()
    // has been found empty.
    template <typename T>
    T remembered(int n, std::optional<T> value, std::string_view expected) {
        if (!value)
            fault_.record(common::parameter_fault_line(parameters_, n, expected,
                                                       parameter_names[static_cast<std::size_t>(n)]));
        return value.value_or(T{});
    }

    const common::Parameters& parameters_;
    common::First<common::Diagnostic> fault_;
};

// Bounds of -128 and 127 give "-128..127".
std::string range_text(common::ValueRange range) {
    return std::to_string(range.smallest) + ".." + std::to_string(range.largest);
}

}  // namespace

common::Outcome generate_table(common::Session& session, const SineProgram& program) {
    common::Console& console = session.console;
    common::PendingFailure& pending = session.pending;
    const common::Parameters& parameters = session.parameters;
    // Must come before any parameters[n] below, since those indexes rely on all eight being
    // present.
    if (parameters.count() != parameter_count)
        return print_usage(session, program, common::parameter_count_line(session, parameter_count));
    common::FileName output_name = common::expand_file_name(parameters[2], session.drives);
    const std::optional<common::IncludeFormat> format = common::match_include_command(parameters[1]);
    ParameterParser parse(parameters);
    TableRequest request{};
    // The numbers are read in ascending position, so the fault that is kept is the leftmost one.
    request.entry_count = parse.integer(3);
    request.minimum = parse.real(4);
    request.maximum = parse.real(5);
    request.minimum_difference = parse.real(6);
    request.start_angle = parse.real(7);
    request.end_angle = parse.real(8);
    // An unknown include command is told ahead of a faulty number, as it stands further left on
    // the command line. This test also guards the dereference of `format` below.
    if (!format) return print_usage(session, program, common::not_an_include_command(parameters[1]));
    if (parse.fault()) return print_usage(session, program, *parse.fault());
    request.format = *format;

    common::TextFile output;
    // Any answer but proceed ends the run here, before create is reached.
    if (auto answer = common::confirm_overwrite(console, output, output_name, session.overwriting);
        answer != common::Overwrite::proceed) {
        console.write_line("ERROR: Operation cancelled.");
        return common::outcome_of(answer, output_name);
    }

    pending.record(output.create(output_name), output_name.typed);
    // The sink shares `pending` with create and close, so completed_writing can judge the whole
    // output by one record.
    common::TextFileSink sink(output, pending);
    TableResult table = write_table(program.kind, request, sink);
    // Closing writes out the text of the entries before a broken limit.
    pending.record(output.close(), output_name.typed);
    // A broken limit takes precedence over a file failure: this return comes before `pending` is
    // looked at.
    if (table.stop) return common::Outcome::stopped(*table.stop);
    common::Outcome outcome = common::completed_writing(output_name, pending);
    // A warning of the values only for a table that was written.
    if (!pending.file_failure() && table.written && !common::holds_all(*format, *table.written))
        outcome.tell(output_name.typed + ": warning: values " + range_text(*table.written) + " written; " +
                     std::string(format->element_name) + " holds " + range_text(format->holds));
    // An out-of-range value only adds a line to the outcome; the table stays written as it is.
    return outcome;
}

}  // namespace sine
