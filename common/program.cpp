// Start and end of a program on the host.
#include "common/program.hpp"

#include "host/dos.hpp"

namespace common {
namespace {

class HostConsole final : public ConsoleDevice {
public:
    HostConsole() : is_device_(dos::output_is_device()) {}
    bool is_device() const override { return is_device_; }

    std::uint16_t write(std::string_view bytes) override {
        return dos::write_file(dos::standard_output, std::as_bytes(std::span(bytes.data(), bytes.size()))).failure;
    }

    std::optional<char> read_byte() override {
        std::byte byte{};
        auto got = dos::read_file(dos::standard_input, std::span(&byte, 1));
        if (!got.ok() || got.value == 0) return std::nullopt;
        return static_cast<char>(byte);
    }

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

}  // namespace

int run_program(int argc, char** argv, MainFlow main_flow) {
    dos::start_program();
    const Parameters parameters(dos::command_tail(argc, argv));
    const DriveState drives = host_drives();
    IoStatus io;
    HostConsole device;
    Console console(device, io);
    Session session{parameters, drives, io, console};
    main_flow(session);
    console.flush();
    return 0;
}

}  // namespace common
