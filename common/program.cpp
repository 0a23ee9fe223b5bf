// Start and end of a program on the host.
#include "common/program.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>
#include <tuple>

#include "host/ascii.hpp"
#include "host/dos.hpp"

namespace common {
namespace {

// Runs one program over the host, from its command line to its exit status. run_program gathers
// the parameters, the drive state and the console into a session, lets the main flow turn it into
// an outcome, and then derives the error report, the status and the diagnostic lines from that
// outcome. The console and the session share one pending failure, through which a failed file step
// can hold back later console text. The objects the session refers to are locals of run_program
// and last until it returns.
class HostConsole final : public ConsoleDevice {
public:
    HostConsole() : is_device_(dos::console_is_device()) {}
    bool is_device() const override { return is_device_; }
    Failure write(std::string_view bytes) override { return dos::write_console(bytes); }
    std::optional<std::string> read_line() override { return dos::read_console_line(); }

private:
    bool is_device_;
};

// A snapshot: relative parameters are expanded against the directories as they stood at the start
// of the run.
DriveState host_drives() {
    DriveState drives;
    drives.current_drive = dos::current_drive();
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        drives.directories[static_cast<std::size_t>(letter - 'A')] = dos::current_directory(letter);
    return drives;
}

// An exit status is one byte, as on DOS.
int status_of(Failure failure) { return dos::number_of(failure) & 0xFF; }

std::string lower_case(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), ascii::to_lower);
    return lower;
}

struct StatusOf {
    bool help_asked;
    int operator()(const Outcome::Completed&) const { return 0; }
    // The usage text is what --help asked for, hence 0; without it the same text answers a wrong
    // command line.
    int operator()(const Outcome::Usage&) const { return help_asked ? 0 : 1; }
    int operator()(const Outcome::Refused&) const { return 1; }
    int operator()(const Outcome::Failed& failed) const { return status_of(failed.failure); }
    int operator()(const Outcome::Stopped& stopped) const { return status_of(stopped.failure); }
};

// The usage text of a run with an option the program does not know.
Outcome unknown_option(Outcome outcome, std::string_view option, std::string_view program_name) {
    if (!std::holds_alternative<Outcome::Usage>(outcome.end())) return outcome;
    return Outcome::usage(std::string(option) + ": unknown option; --yes, --help and --version are known (see " +
                          lower_case(program_name) + " --help)");
}

// A run asked only to write to standard output (--help, --version) ends
// with the failure of that write.
Outcome written_out(Outcome outcome, const PendingFailure& pending, const Options& options) {
    const auto& failure = pending.console_failure();
    if (!failure || !(options.help || options.version) || std::holds_alternative<Outcome::Stopped>(outcome.end()))
        return outcome;
    return Outcome::failed(*failure, "standard output: " + std::string(failure_text(*failure)) +
                                         (options.help ? " (writing the help text)" : " (writing the version)"));
}

// What --help adds to the DOS usage text: the options, the other name, and
// where the manual page is.
void write_help_lines(Console& console, std::string_view program_name) {
    const std::string lower = lower_case(program_name);
    console.write_line("Options, before the parameters:");
    console.write_line("  --yes      answer Y when asked whether to overwrite a file");
    console.write_line("  --help     show this text");
    console.write_line("  --version  show the program's name and version");
    console.write_line(lower + " is the same program as " + std::string(program_name) + ".");
    console.write_line("Manual page: " + dos::manual_page(program_name));
}

}  // namespace

RunEnd end_of_run(Outcome outcome, const PendingFailure& pending, const Options& options,
                  std::string_view program_name) {
    if (!options.unknown.empty()) outcome = unknown_option(std::move(outcome), options.unknown, program_name);
    outcome = written_out(Outcome::from(pending, std::move(outcome)), pending, options);
    RunEnd end;
    end.status = std::visit(StatusOf{options.help}, outcome.end());
    if (const auto* stopped = std::get_if<Outcome::Stopped>(&outcome.end()))
        end.report = runtime_error_line(stopped->failure, stopped->place);
    if (!(options.help && end.status == 0))
        for (const Diagnostic& line : outcome.diagnostics())
            end.error_lines.push_back(std::string(program_name) + ": " + line);
    return end;
}

namespace {

// The whole run, from the command line to its exit status.
int run_to_end(int argc, char** argv, std::string_view program_name, MainFlow main_flow) {
    dos::start_program();
    const CommandLine command_line = parse_command_line(dos::command_tail(argc, argv));
    const std::vector<std::string> split_words = words_split_apart(dos::command_words(argc, argv));
    const Options& options = command_line.options;
    const DriveState drives = host_drives();
    PendingFailure pending;
    HostConsole device;
    Console console(device, pending);
    // --help and an unknown option leave no parameters: the usage text.
    Session session{program_name, command_line.parameters, drives,
                    options.yes ? Overwriting::replace : Overwriting::ask, pending, console, split_words};
    Outcome outcome = Outcome::completed();
    if (options.version) console.write_line(std::string(program_name) + " " + DOS_TOOLS_VERSION);
    else outcome = main_flow(session);
    if (options.help && std::holds_alternative<Outcome::Usage>(outcome.end())) write_help_lines(console, program_name);
    console.flush();

    // The flow has closed its files: what they left pending is final.
    const RunEnd end = end_of_run(std::move(outcome), pending, options, program_name);
    if (end.report) console.write_line_unconditionally(*end.report);
    for (const std::string& line : end.error_lines) dos::write_diagnostic_line(line);
    return end.status;
}

// The end of a run whose memory could not be had: its report and its line
// for standard error, put together from fixed text, since no more memory
// may be had for them. The files it was writing were closed on the way
// here, with what had been written to them.
int memory_stop(std::string_view program_name) {
    static constexpr RuntimeErrorText report = runtime_error_text(Failure::out_of_memory, run_memory_place);
    std::ignore = dos::write_console(report.with_line_end());
    static constexpr std::string_view why = ": not enough memory: the run could not get the memory it needs";
    std::array<char, 128> line{};
    const std::size_t name_size = std::min(program_name.size(), line.size() - why.size());
    std::copy_n(program_name.data(), name_size, line.data());
    std::copy(why.begin(), why.end(), line.data() + name_size);
    dos::write_diagnostic_line({line.data(), name_size + why.size()});
    return dos::number_of(Failure::out_of_memory);
}

// Memory to spare, taken at the start and held to the end of the run.
// Where even this little cannot be had, the C++ library could not make
// its reserve for exceptions before the program started either, and a
// failure later could not be reported by one: the run ends at once
// instead. Held rather than given back at once, since the C library would
// hand its pages back to the system and the run's first allocations take
// them again, a cost at every start. (malloc, since the library's own
// "nothrow" new throws and catches inside.)
class MemoryToSpare {
public:
    MemoryToSpare() : block_(std::malloc(96 * 1024)) {}
    ~MemoryToSpare() { std::free(block_); }
    MemoryToSpare(const MemoryToSpare&) = delete;
    MemoryToSpare& operator=(const MemoryToSpare&) = delete;
    bool held() const { return block_ != nullptr; }

private:
    void* block_;
};

}  // namespace

// Memory that cannot be had, anywhere in the run, ends it with the
// run-time error report 203, never with an exception.
int run_program(int argc, char** argv, std::string_view program_name, MainFlow main_flow) {
    const MemoryToSpare spare;
    if (!spare.held()) return memory_stop(program_name);
    try {
        return run_to_end(argc, argv, program_name, main_flow);
    } catch (const std::bad_alloc&) {
        return memory_stop(program_name);
    }
}

// The line of a usage text's run, for standard error: how many parameters
// came and how many the program takes, and the likely slip.
Diagnostic parameter_count_line(const Session& session, int expected) {
    const Parameters& parameters = session.parameters;
    const int given = parameters.count();
    const std::string counts = std::to_string(given) + (given == 1 ? " parameter" : " parameters") + " given, " +
                               std::to_string(expected) + " expected";
    for (int n = 1; n <= given; ++n)
        if (looks_like_option(parameters[n]))
            return std::string(parameters[n]) + ": taken as a parameter; " + option_rule(parameters[n]) + " (" +
                   counts + ")";
    if (!session.split_words.empty()) {
        const std::string& word = session.split_words.front();
        return "\"" + word + "\": a blank splits it into " + std::to_string(Parameters(word).count()) +
               " parameters, as names hold no blanks here (" + counts + ")";
    }
    return counts + " (see " + lower_case(session.program_name) + " --help)";
}

}  // namespace common
