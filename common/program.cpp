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

class HostConsole final : public ConsoleDevice {
public:
    HostConsole() : is_device_(dos::console_is_device()) {}
    bool is_device() const override { return is_device_; }
    Failure write(std::string_view bytes) override { return dos::write_console(bytes); }
    std::optional<std::string> read_line() override { return dos::read_console_line(); }

private:
    bool is_device_;
};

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
    int operator()(const Outcome::Usage&) const { return help_asked ? 0 : 1; }
    int operator()(const Outcome::Refused&) const { return 1; }
    int operator()(const Outcome::Failed& failed) const { return status_of(failed.failure); }
    int operator()(const Outcome::Stopped& stopped) const { return status_of(stopped.failure); }
};

// The usage text of a run with an option the program does not know.
Outcome unknown_option(const Outcome& outcome, std::string_view option, std::string_view program_name) {
    if (!std::holds_alternative<Outcome::Usage>(outcome.end())) return outcome;
    return Outcome::usage(std::string(option) + ": unknown option; --yes, --help and --version are known (see " +
                          lower_case(program_name) + " --help)");
}

}  // namespace

static int run_to_end(int argc, char** argv, std::string_view program_name, MainFlow main_flow) {
    dos::start_program();
    const CommandLine command_line = parse_command_line(dos::command_tail(argc, argv));
    const Options& options = command_line.options;
    const DriveState drives = host_drives();
    PendingFailure pending;
    HostConsole device;
    Console console(device, pending);
    if (options.version) {
        console.write_line(std::string(program_name) + " " + DOS_TOOLS_VERSION);
        return 0;
    }
    // --help and an unknown option leave no parameters: the usage text.
    Session session{program_name, command_line.parameters, drives,
                    options.yes ? Overwriting::replace : Overwriting::ask, pending, console};
    Outcome outcome = main_flow(session);
    if (!options.unknown.empty()) outcome = unknown_option(outcome, options.unknown, program_name);

    if (const auto* stopped = std::get_if<Outcome::Stopped>(&outcome.end()))
        console.write_line_unconditionally(runtime_error_line(stopped->failure, stopped->place));
    console.flush();
    const int status = std::visit(StatusOf{options.help}, outcome.end());
    if (!(options.help && status == 0))
        for (const Diagnostic& line : outcome.diagnostics())
            dos::write_diagnostic_line(std::string(program_name) + ": " + line);
    return status;
}

namespace {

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

// Whether the run starts with memory to spare. Where even this little
// cannot be had, the C++ library could not make its reserve for
// exceptions before the program started either, and a failure later
// could not be reported by one: the run ends at once instead. (malloc,
// since the library's own "nothrow" new throws and catches inside; the
// volatile keeps the compiler from leaving the probe out.)
bool memory_to_start_with() {
    constexpr std::size_t spare = 96 * 1024;
    void* volatile probe = std::malloc(spare);
    if (probe == nullptr) return false;
    std::free(probe);
    return true;
}

}  // namespace

// Memory that cannot be had, anywhere in the run, ends it with the
// run-time error report 203, never with an exception.
int run_program(int argc, char** argv, std::string_view program_name, MainFlow main_flow) {
    if (!memory_to_start_with()) return memory_stop(program_name);
    try {
        return run_to_end(argc, argv, program_name, main_flow);
    } catch (const std::bad_alloc&) {
        return memory_stop(program_name);
    }
}

// The line of a usage text's run, for standard error: how many parameters
// came and how many the program takes.
Diagnostic parameter_count_line(const Session& session, int expected) {
    const int given = session.parameters.count();
    return std::to_string(given) + (given == 1 ? " parameter" : " parameters") + " given, " +
           std::to_string(expected) + " expected (see " + lower_case(session.program_name) + " --help)";
}

}  // namespace common
