// The DOS services the programs use, provided on the machine they run on.
// One function per service; each returns its Failure, or a value together
// with one. This is the only layer that knows which operating system is
// underneath; its bodies live in posix/ and windows/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/types.hpp"
#include "host/failure.hpp"

namespace dos {


// Start of every program: Ctrl-C ends it at once (by SIGINT on a POSIX
// host, with status 255 on Windows), a closed pipe and
// a file-size limit give failing writes (not signals), and the terminal's
// character set is looked up.
void start_program();

// The words the program was started with, its own name left out, in
// UTF-8 and as the user meant them: on a POSIX host argv[1..], whose
// quotes the shell has removed; on Windows the process's own command line
// taken apart by windows_command_words. A word may hold blanks (a quoted
// name); the DOS rule splits it again in the command tail.
std::vector<std::string> command_words(int argc, char** argv);

// The command tail: the words joined by one blank.
std::string command_tail(int argc, char** argv);

// How a user of this host names the console as a file, and where a
// program's manual page is read.
struct HostNames {
    std::string_view console_input;   // "/dev/stdin"; "CON" on Windows
    std::string_view console_output;  // "/dev/stdout"; "CON" on Windows
};
HostNames host_names();
// "man data2src"; "DATA2SRC.TXT" on Windows, the page beside the program.
std::string manual_page(std::string_view program_name);

// A Windows command line taken apart as every Windows program's C runtime
// takes it (the rules of CommandLineToArgvW), the program's name (the
// first word, which ends at its closing quote when it starts with one,
// else at the first blank or TAB) left out. Blanks and TABs outside
// quotes separate words; quotes group and are removed (every third quote
// in a run, counted from an opening one, is kept: "" inside quotes gives
// one and closes them); 2n backslashes before a quote give n, 2n + 1 give
// n and a quote kept; other backslashes are themselves. UTF-8 in and out.
// Pure.
std::vector<std::string> windows_command_words(std::string_view command_line);

// Current drive letter (upper case) and the current directory of a drive
// as DOS gives it: without drive and leading backslash, empty for the root,
// nothing for a drive that does not exist. Letter case is the host's.
char current_drive();
std::optional<std::string> current_directory(char drive);

// File calls take DOS paths ("C:\DIR\NAME", "/" also separating). Names are
// found whatever their letter case; new names are spelt as given.
Result<Handle> open_file(std::string_view path, Access access);
Result<Handle> create_file(std::string_view path);

// A file found by the directory search, or named after one: a directory
// and a host name. The directory is a DOS path as above (empty: the
// current directory); the name is the host's own spelling and is taken
// exactly as it is, never parsed: "\", "/", ":", "?", "*", blanks and
// quotes in it are part of the name, and no other letter case is tried.
struct EntryPath {
    std::string_view directory;
    std::string_view host_name;
};
Result<Handle> open_entry(EntryPath entry, Access access);
Result<Handle> create_entry(EntryPath entry);
Failure close_file(Handle handle);
// Both give the number of bytes moved; a write that moves fewer bytes than
// given is reported with the count and Failure::disk_write_error. A read gives
// fewer bytes than asked for only at the end of the file or on a failure.
Result<std::size_t> read_file(Handle handle, std::span<std::byte> buffer);
Result<std::size_t> write_file(Handle handle, std::span<const std::byte> bytes);
Result<std::uint64_t> file_size(Handle handle);
// Sets the position of the next read or write, counted from the start.
Failure seek_file(Handle handle, std::uint64_t position);
// Whether the file is read as a stream (a pipe, a FIFO, a character
// device, or a file whose size the system gives as 0, such as those under
// /proc and /sys): its size tells nothing, and its end is known only when
// a read gives nothing. A read of a FIFO waits for its writer.
bool is_stream(Handle handle);
// Whether the file is the stream that standard input reads, so that the
// answers and the file would take bytes from each other.
bool is_console_input(Handle handle);

// One entry of a directory as the host lists it: its own spelling (to open
// it by, see EntryPath) and its DOS attributes.
struct ListedEntry {
    std::string host_name;
    std::uint8_t attributes = 0;
};

// Every entry of a directory but "." and "..", in the host's own order;
// the directory is a DOS path as above (empty: the current directory). A
// directory that cannot be listed: Failure::path_not_found. Matching, the
// attribute mask and the order of a search are the caller's.
Result<std::vector<ListedEntry>> list_directory(std::string_view directory);

// Whether a DOS path names an existing directory (which a file call
// refuses with Failure::access_denied, as a file without permission).
bool is_directory(std::string_view path);

// Whether two DOS paths lead to one existing file (the same host file
// through a link counts).
bool same_existing_file(std::string_view a, std::string_view b);

// The console: standard output and standard input, whatever they are
// redirected to. Standard output is a device when it is a terminal (a
// console window on Windows); text for a device is shown in its own
// character set from code page 437, text for a file or pipe is the
// program's bytes unchanged.
bool console_is_device();
Failure write_console(std::string_view text);
// The next line of standard input, without its LF; nothing at the end of
// the input. Read a byte at a time, so that nothing after the line is
// taken from the stream.
std::optional<std::string> read_console_line();

// One line on standard error, with the host's own line end: what a script
// or a build is told about a failure that the console text is silent on.
void write_diagnostic_line(std::string_view text);

// Code page 437 text as UTF-8, for a terminal that shows UTF-8.
std::string cp437_to_utf8(std::string_view text);

}  // namespace dos
