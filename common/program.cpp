// Start and end of a program on the host.
#include "common/program.hpp"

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

// The exit status of a finished run, after the report it needs. DOS keeps
// the low byte of a failure number.
int end_of_run(const Outcome& outcome, Console& console) {
    if (outcome.kind() != Outcome::Kind::stopped) return 0;
    console.write_line_unconditionally(runtime_error_line(outcome.stop().failure, outcome.stop().place));
    return dos::number_of(outcome.stop().failure) & 0xFF;
}

}  // namespace

int run_program(int argc, char** argv, MainFlow main_flow) {
    dos::start_program();
    const Parameters parameters(dos::command_tail(argc, argv));
    const DriveState drives = host_drives();
    PendingFailure pending;
    HostConsole device;
    Console console(device, pending);
    Session session{parameters, drives, pending, console};
    const Outcome outcome = main_flow(session);
    console.flush();
    return end_of_run(outcome, console);
}

}  // namespace common
