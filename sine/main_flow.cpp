// The run of WAVETAB and WAVESTEP.
#include "sine/main_flow.hpp"

#include <optional>
#include <string>

#include "common/dialogue.hpp"
#include "common/files.hpp"
#include "common/include_command.hpp"

namespace sine {
namespace {

constexpr int parameter_count = 8;

common::Outcome print_usage(common::Console& console, const SineProgram& program) {
    common::write_lines(console, program.usage_head);
    for (std::string_view command : common::include_usage_lines) {
        std::string line(" ");
        line += command;
        console.write_line(line);
    }
    return common::Outcome::usage();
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
        if (!value) failed_ = true;
        return value.value_or(T{});
    }

    const common::Parameters& parameters_;
    bool failed_ = false;
};

}  // namespace

common::Outcome generate_table(common::Session& session, const SineProgram& program) {
    common::Console& console = session.console;
    common::PendingFailure& pending = session.pending;
    const common::Parameters& parameters = session.parameters;
    if (parameters.count() != parameter_count) return print_usage(console, program);
    common::FileName output_name = common::expand_file_name(parameters[2], session.drives);
    TableRequest request{};
    request.code = common::match_include_command(parameters[1]);
    ParameterParser parse(parameters);
    request.entry_count = parse.integer(3);
    request.minimum = parse.real(4);
    request.maximum = parse.real(5);
    request.minimum_difference = parse.real(6);
    request.start_angle = parse.real(7);
    request.end_angle = parse.real(8);
    if (request.code == common::no_include_command || parse.failed()) return print_usage(console, program);

    common::TextFile output;
    if (auto answer = common::confirm_overwrite(console, output, output_name); answer != common::Overwrite::proceed) {
        console.write_line("ERROR: Operation cancelled.");
        return common::outcome_of(answer);
    }

    pending.record(output.create(output_name), output_name.typed);
    common::TextFileSink sink(output, pending);
    std::optional<common::Stop> stop = write_table(program.kind, request, sink);
    // Closing writes out the text of the entries before a broken limit.
    pending.record(output.close(), output_name.typed);
    return common::Outcome::from(stop);
}

}  // namespace sine
