// The DOS services the programs use, provided on the machine they run on.
// One function per service; each returns the DOS failure number (0 for
// success) or a value together with one. This is the only layer that knows
// which operating system is underneath; its bodies live in posix/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dos {

// DOS failure numbers, as the file calls report them.
namespace failure {
inline constexpr std::uint16_t none = 0;
inline constexpr std::uint16_t file_not_found = 2;
inline constexpr std::uint16_t path_not_found = 3;
inline constexpr std::uint16_t too_many_open_files = 4;
inline constexpr std::uint16_t access_denied = 5;
inline constexpr std::uint16_t invalid_handle = 6;
inline constexpr std::uint16_t disk_full = 101;       // short write
inline constexpr std::uint16_t write_protected = 150;  // 150 + critical error 0
inline constexpr std::uint16_t general_failure = 162;  // 150 + critical error 12
}  // namespace failure

template <typename T>
struct Result {
    T value{};
    std::uint16_t failure = failure::none;
    bool ok() const { return failure == failure::none; }
};

using Handle = int;
inline constexpr Handle standard_input = 0;
inline constexpr Handle standard_output = 1;

enum class Access { read_only, read_write };

// Start of every program: Ctrl-C ends it with status 255, a closed pipe is a
// failing write, and the terminal's character set is looked up.
void start_program();

// The command tail: the host arguments joined by one blank.
std::string command_tail(int argc, char** argv);

// Current drive letter (upper case) and the current directory of a drive
// as DOS gives it: without drive and leading backslash, empty for the root,
// nothing for a drive that does not exist. Letter case is the host's.
char current_drive();
std::optional<std::string> current_directory(char drive);

// File calls take DOS paths ("C:\DIR\NAME", "/" also separating). Names are
// found whatever their letter case; new names are spelt as given.
Result<Handle> open_file(std::string_view path, Access access);
Result<Handle> create_file(std::string_view path);
std::uint16_t close_file(Handle handle);
// Both give the number of bytes moved; a write that moves fewer bytes than
// given is reported with the count and failure::disk_full.
Result<std::size_t> read_file(Handle handle, std::span<std::byte> buffer);
Result<std::size_t> write_file(Handle handle, std::span<const std::byte> bytes);
Result<std::uint64_t> file_size(Handle handle);

// Whether two DOS paths lead to one existing file (the same host file
// through a link counts).
bool same_existing_file(std::string_view a, std::string_view b);

// Whether standard output is a device (a terminal).
bool output_is_device();

// Program end with an exit status, without flushing anything.
[[noreturn]] void terminate(std::uint8_t status);

// Code page 437 text as UTF-8, for a terminal that shows UTF-8.
std::string cp437_to_utf8(std::string_view text);

}  // namespace dos
