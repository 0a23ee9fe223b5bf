// The DOS services on Windows: the system's own drives, current directories,
// letter case and attributes passed through; names as UTF-8 turned into
// UTF-16 only at the Win32 call; Win32 failures mapped to DOS failure
// numbers; the console written in code page 437's characters. No C runtime
// file calls: the CRT's text mode would turn line ends around.
#include "host/dos.hpp"

#include "host/ascii.hpp"
#include "dos_rules.hpp"
#include "wide_text.hpp"

#include <algorithm>
#include <array>
#include <tuple>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace dos {
namespace {

// Win32 error numbers 2 to 18 are DOS's own; the rest are mapped to the
// number the condition had on DOS.
Failure failure_of(DWORD error) {
    if (error >= ERROR_FILE_NOT_FOUND && error <= ERROR_NO_MORE_FILES) return static_cast<Failure>(error);
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Failure::access_denied;
    case ERROR_WRITE_PROTECT:
        return Failure::write_protected;
    case ERROR_NOT_READY:
        return Failure::drive_not_ready;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return Failure::disk_write_error;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:
        return Failure::path_not_found;
    default:  // broken pipe, no data, general failure and everything else
        return Failure::general_failure;
    }
}

Failure last_failure() { return failure_of(::GetLastError()); }

HANDLE native(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle handle_of(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

using rules::is_separator;

// The system's path limit; a longer path is normalised and passed with
// the "\\?\" prefix instead of being cut.
constexpr std::size_t short_path_limit = MAX_PATH;

std::wstring full_path_of(const std::wstring& path) {
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return full;
}

// The Win32 name of a DOS path: "/" as "\", and a long path in its
// "\\?\" form. Device names and short paths are left to the system.
std::wstring win32_path(std::string_view path) {
    std::wstring wide = wide::to_utf16(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (wide.size() < short_path_limit || wide.starts_with(L"\\\\?\\")) return wide;
    std::wstring full = full_path_of(wide);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Sources may be read, written and deleted by others meanwhile. A file
// opened for writing may be read, and opened by another run, which then
// waits for its lock before it writes (take_for_writing).
DWORD sharing_for(Access access) {
    return access == Access::read_only ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                       : FILE_SHARE_READ | FILE_SHARE_WRITE;
}

// The drive letter of a Win32 path ("D:\..."), if it has one.
std::optional<char> drive_of(std::wstring_view path) {
    if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
    if (path.size() >= 2 && path[1] == L':' && path[0] < 0x80) return ascii::to_upper(static_cast<char>(path[0]));
    return std::nullopt;
}

bool drive_exists(char drive) {
    const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
    return ::GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

// A letter with no drive behind it is a path that does not exist (3),
// whatever the system says about the name in it. So is a name with a
// separator at its end that the system does not find: DOS reads such a
// name as a directory's.
Failure failure_for(const std::wstring& path, DWORD error) {
    auto drive = drive_of(path);
    if (drive && !drive_exists(*drive)) return Failure::path_not_found;
    if (error == ERROR_FILE_NOT_FOUND) return rules::as_directory_name(path, Failure::file_not_found, false);
    return failure_of(error);
}

// The read-only attribute is checked here as well: the system honours it
// for everyone, but a Windows layer on another system may let its
// administrator write such a file.
bool has_read_only_attribute(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Result<Handle> open_win32(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition) {
    if ((access & GENERIC_WRITE) != 0 && has_read_only_attribute(path)) return {no_handle, Failure::access_denied};
    HANDLE handle = ::CreateFileW(path.c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {no_handle, failure_for(path, ::GetLastError())};
    return {handle_of(handle), Failure::none};
}

HANDLE standard_output() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE standard_input() { return ::GetStdHandle(STD_INPUT_HANDLE); }

// A caller may start the program with no standard handle at all; output
// to it then goes nowhere, as to NUL.
bool is_missing(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return !is_missing(handle) && ::GetConsoleMode(handle, &mode) != 0;
}

Result<std::size_t> write_all(HANDLE handle, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        DWORD part = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes + done, part, &written, nullptr)) return {done, last_failure()};
        if (written == 0) return {done, Failure::disk_write_error};
        done += written;
    }
    return {done, Failure::none};
}

// Ctrl-C and Ctrl-Break end the program at once, without a message.
BOOL WINAPI end_on_break(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ::TerminateProcess(::GetCurrentProcess(), 255);
    return FALSE;
}

// The 128-bit file id where the file system has one, else the volume
// serial number and the 64-bit file index.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::array<std::uint8_t, 16> id{};
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(HANDLE handle) {
    FILE_ID_INFO id_info{};
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id_info, sizeof id_info)) {
        FileIdentity identity{id_info.VolumeSerialNumber, {}};
        std::copy_n(id_info.FileId.Identifier, 16, identity.id.begin());
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
    FileIdentity identity{info.dwVolumeSerialNumber, {}};
    const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    for (std::size_t i = 0; i < 8; ++i) identity.id[i] = static_cast<std::uint8_t>(index >> (8 * i));
    return identity;
}

std::optional<FileIdentity> identity_of(std::string_view path) {
    HANDLE handle = ::CreateFileW(win32_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    auto identity = identity_of(handle);
    ::CloseHandle(handle);
    return identity;
}

// The Win32 name of a directory entry: the directory made absolute, then
// the entry's own name in the "\\?\" form, so that the system takes it
// exactly as it is (no trailing dot or blank dropped, no device name).
std::wstring win32_entry_path(EntryPath entry) {
    std::wstring directory = full_path_of(win32_path(entry.directory.empty() ? std::string_view(".") : entry.directory));
    if (!directory.starts_with(L"\\\\?\\")) {
        if (directory.starts_with(L"\\\\")) directory = L"\\\\?\\UNC\\" + directory.substr(2);
        else directory = L"\\\\?\\" + directory;
    }
    if (!is_separator(directory.back())) directory += L'\\';
    return directory + wide::to_utf16(entry.host_name);
}

bool is_dot_entry(std::wstring_view name) { return name == L"." || name == L".."; }

Result<Handle> open_existing(const std::wstring& path, Access access) {
    DWORD rights = access == Access::read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    return open_win32(path, rights, sharing_for(access), OPEN_EXISTING);
}

// A device (CON, NUL, PRN, a serial port) given as an output, opened for
// writing only: a console refuses read-and-write access. Nothing for a
// name that is no device, which is left alone (opened, never changed).
std::optional<Handle> open_device_for_writing(const std::wstring& path) {
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    if (::GetFileType(handle) == FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return std::nullopt;
    }
    return handle_of(handle);
}

// The byte whose lock takes a file for one writer: far beyond any data,
// so that the lock never stands in the way of a read.
constexpr DWORD writer_lock_offset_high = 0x7FFFFFFF;
constexpr DWORD writer_lock_offset_low = 0xFFFFFFF0;

// A disk file is taken for this run alone before its old contents go, so
// that two runs writing one file never leave a mix: a second run waits
// here until the first has closed it (or ended, however it ended), then
// writes its own whole text. Where the file system offers no lock, the
// file is written without one. A device (NUL, CON) is neither locked nor
// cut.
Failure take_for_writing(HANDLE handle) {
    if (::GetFileType(handle) != FILE_TYPE_DISK) return Failure::none;
    OVERLAPPED at{};
    at.Offset = writer_lock_offset_low;
    at.OffsetHigh = writer_lock_offset_high;
    std::ignore = ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
    if (!::SetEndOfFile(handle)) return last_failure();
    return Failure::none;
}

// Opened and then cut to nothing rather than created anew, so that an
// existing hidden or system file keeps its attributes; the read-only
// attribute and a directory still fail the open (5).
Result<Handle> create_or_truncate(const std::wstring& path) {
    auto opened = open_win32(path, GENERIC_READ | GENERIC_WRITE, sharing_for(Access::read_write), OPEN_ALWAYS);
    if (!opened.ok()) {
        if (auto device = open_device_for_writing(path)) return {*device, Failure::none};
        return opened;
    }
    if (Failure failure = take_for_writing(native(opened.value)); failed(failure)) {
        ::CloseHandle(native(opened.value));
        return {no_handle, failure};
    }
    return opened;
}

}  // namespace

void start_program() {
    ::SetConsoleCtrlHandler(end_on_break, TRUE);
    // A drive with no medium fails the call (152) instead of asking the
    // user in a window.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// The words as the C runtime would give them, from the wide command line
// (the narrow one would be converted by the code page, best fit and all).
std::vector<std::string> command_words(int, char**) {
    return windows_command_words(wide::to_utf8(::GetCommandLineW()));
}

HostNames host_names() { return {"CON", "CON"}; }

std::string manual_page(std::string_view program_name) { return std::string(program_name) + ".TXT"; }

char current_drive() {
    DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring directory(size, L'\0');
    directory.resize(::GetCurrentDirectoryW(size, directory.data()));
    return drive_of(directory).value_or('C');
}

std::optional<std::string> current_directory(char drive) {
    drive = ascii::to_upper(drive);
    if (drive < 'A' || drive > 'Z' || !drive_exists(drive)) return std::nullopt;
    // The system keeps each drive's current directory; "D:" expands to it.
    std::wstring full = full_path_of(std::wstring{static_cast<wchar_t>(drive), L':'});
    if (full.starts_with(L"\\\\?\\")) full.erase(0, 4);
    if (full.size() < 3 || full[1] != L':') return std::string();
    std::string directory = wide::to_utf8(std::wstring_view(full).substr(3));
    while (!directory.empty() && directory.back() == '\\') directory.pop_back();
    return directory;
}

Result<Handle> open_file(std::string_view path, Access access) { return open_existing(win32_path(path), access); }

Result<Handle> create_file(std::string_view path) { return create_or_truncate(win32_path(path)); }

Result<Handle> open_entry(EntryPath entry, Access access) { return open_existing(win32_entry_path(entry), access); }

Result<Handle> create_entry(EntryPath entry) { return create_or_truncate(win32_entry_path(entry)); }

Failure close_file(Handle handle) {
    if (!::CloseHandle(native(handle))) return last_failure();
    return Failure::none;
}

Result<std::size_t> read_file(Handle handle, std::span<std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        DWORD part = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(native(handle), buffer.data() + done, part, &got, nullptr)) {
            DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;  // the writer is done
            return {done, failure_of(error)};
        }
        if (got == 0) break;
        done += got;
    }
    return {done, Failure::none};
}

Result<std::size_t> write_file(Handle handle, std::span<const std::byte> bytes) {
    return write_all(native(handle), bytes.data(), bytes.size());
}

Result<std::uint64_t> file_size(Handle handle) {
    if (::GetFileType(native(handle)) != FILE_TYPE_DISK) return {0, Failure::none};
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(native(handle), &size)) return {0, last_failure()};
    return {static_cast<std::uint64_t>(size.QuadPart), Failure::none};
}

Failure seek_file(Handle handle, std::uint64_t position) {
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(position);
    if (!::SetFilePointerEx(native(handle), distance, nullptr, FILE_BEGIN)) return last_failure();
    return Failure::none;
}

// As on a POSIX host, a file whose size reads 0 is read to its end.
bool is_stream(Handle handle) {
    if (::GetFileType(native(handle)) != FILE_TYPE_DISK) return true;
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(native(handle), &size) && size.QuadPart == 0;
}

bool is_console_input(Handle handle) {
    HANDLE input = standard_input();
    if (is_missing(input)) return false;
    // A console (CON opened as a file) is the console that answers come from.
    if (is_console(native(handle)) && is_console(input)) return true;
    if (::GetFileType(native(handle)) != FILE_TYPE_DISK || ::GetFileType(input) != FILE_TYPE_DISK) return false;
    auto file = identity_of(native(handle));
    return file && file == identity_of(input);
}

Result<std::vector<ListedEntry>> list_directory(std::string_view directory) {
    // The whole directory is listed, and matched by the DOS rule above the
    // host: the system's own pattern matching would also match 8.3 short
    // names.
    std::wstring listing = win32_path(directory);
    if (!listing.empty() && !is_separator(listing.back()) && listing.back() != L':') listing += L'\\';
    listing += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(listing.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        // A drive root with nothing on it has no "." either.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return {{}, Failure::none};
        return {{}, Failure::path_not_found};
    }
    std::vector<ListedEntry> entries;
    do {
        if (is_dot_entry(found.cFileName)) continue;
        // The DOS attribute bits are the low bits of the Win32 ones.
        auto attributes = static_cast<std::uint8_t>(found.dwFileAttributes & attribute::all & ~attribute::volume_label);
        entries.push_back({wide::to_utf8(found.cFileName), attributes});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return {std::move(entries), Failure::none};
}

bool is_directory(std::string_view path) {
    DWORD attributes = ::GetFileAttributesW(win32_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool same_existing_file(std::string_view a, std::string_view b) {
    auto identity_a = identity_of(a);
    auto identity_b = identity_of(b);
    return identity_a && identity_b && *identity_a == *identity_b;
}

bool console_is_device() {
    HANDLE output = standard_output();
    return !is_missing(output) && ::GetFileType(output) == FILE_TYPE_CHAR;
}

Failure write_console(std::string_view text) {
    HANDLE output = standard_output();
    if (is_missing(output)) return Failure::none;
    if (!is_console(output)) return write_all(output, text.data(), text.size()).failure;
    // The console shows code page 437's characters whatever its own code
    // page; its settings stay as they are.
    std::wstring shown = wide::to_utf16(cp437_to_utf8(text));
    std::size_t done = 0;
    while (done < shown.size()) {
        DWORD part = static_cast<DWORD>(std::min<std::size_t>(shown.size() - done, 16384));
        DWORD written = 0;
        if (!::WriteConsoleW(output, shown.data() + done, part, &written, nullptr)) return last_failure();
        if (written == 0) return Failure::general_failure;
        done += written;
    }
    return Failure::none;
}

void write_diagnostic_line(std::string_view text) {
    HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
    if (is_missing(errors)) return;
    std::string line(text);
    line += "\r\n";
    std::ignore = write_all(errors, line.data(), line.size());
}

std::optional<std::string> read_console_line() {
    HANDLE input = standard_input();
    if (is_missing(input)) return std::nullopt;
    if (is_console(input)) {
        // A console gives whole lines ending in CR LF; Ctrl-Z alone ends
        // the input.
        std::wstring typed;
        while (typed.empty() || typed.back() != L'\n') {
            std::array<wchar_t, 256> chunk;
            DWORD got = 0;
            if (!::ReadConsoleW(input, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) || got == 0) break;
            typed.append(chunk.data(), got);
        }
        if (typed.empty()) return std::nullopt;
        if (typed.back() == L'\n') typed.pop_back();
        if (!typed.empty() && typed.back() == L'\r') typed.pop_back();
        if (typed == L"\x1A") return std::nullopt;
        return wide::to_utf8(typed);
    }
    // A file or pipe: a byte at a time, so that nothing after the line is
    // taken from it.
    return rules::line_of_bytes([input]() -> std::optional<char> {
        char byte = 0;
        DWORD got = 0;
        if (!::ReadFile(input, &byte, 1, &got, nullptr) || got == 0) return std::nullopt;
        return byte;
    });
}

}  // namespace dos
