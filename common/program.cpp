// Start and end of a program on the host.
#include "common/program.hpp"

#include <string>

#include "host/dos.hpp"

namespace common {
namespace {

class HostConsole final : public ConsoleDevice {
public:
    HostConsole() : is_device_(dos::console_is_device()) {}
    bool is_device() const override { return is_device_; }
    dos::Failure write(std::string_view bytes) override { return dos::write_console(bytes); }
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

bool tail_is(const Parameters& parameters, std::string_view word) {
    return parameters.count() == 1 && parameters[1] == word;
}

// An exit status is one byte, as on DOS.
int status_of(dos::Failure failure) { return dos::number_of(failure) & 0xFF; }

// The exit status of a finished run, after what is left to tell.
int end_of_run(const Outcome& outcome, const Session& session, std::string_view program_name) {
    const Failure silent_failure = session.pending.file_failure();
    if (dos::failed(silent_failure))
        dos::write_diagnostic_line(std::string(program_name) + ": " + std::string(session.pending.failed_file()) +
                                   ": " + std::string(dos::failure_text(silent_failure)));
    switch (outcome.kind()) {
    case Outcome::Kind::stopped:
        session.console.write_line_unconditionally(runtime_error_line(outcome.stop().failure, outcome.stop().place));
        return status_of(outcome.stop().failure);
    case Outcome::Kind::failed:
        return status_of(outcome.stop().failure);
    case Outcome::Kind::completed:
    case Outcome::Kind::usage:
    case Outcome::Kind::refused:
        break;
    }
    // A file step that failed wins over a refusal.
    if (dos::failed(silent_failure)) return status_of(silent_failure);
    if (outcome.kind() == Outcome::Kind::completed) return 0;
    if (outcome.kind() == Outcome::Kind::usage && tail_is(session.parameters, "--help")) return 0;
    return 1;
}

}  // namespace

int run_program(int argc, char** argv, std::string_view program_name, MainFlow main_flow) {
    dos::start_program();
    const Parameters parameters(dos::command_tail(argc, argv));
    const DriveState drives = host_drives();
    PendingFailure pending;
    HostConsole device;
    Console console(device, pending);
    Session session{parameters, drives, pending, console};
    if (tail_is(parameters, "--version")) {
        console.write_line(std::string(program_name) + " " + DOS_TOOLS_VERSION);
        return 0;
    }
    const Outcome outcome = main_flow(session);
    console.flush();
    return end_of_run(outcome, session, program_name);
}

}  // namespace common
