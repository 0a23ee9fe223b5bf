// The DOS services on a POSIX host: drive C: over the host root, names
// found whatever their letter case, DOS read-only rules that hold for root
// too, and host failures mapped to DOS failure numbers.
#include "host/dos.hpp"

#include "host/ascii.hpp"
#include "dos_rules.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <langinfo.h>
#include <clocale>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <tuple>
#include <vector>

namespace dos {
namespace {

constexpr char host_drive = 'C';

using rules::is_separator;

bool entry_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The spelling of one path component inside host directory `parent`: the
// entry spelt as given, else the first entry (in byte order) that differs
// only in the case of a-z, else the name as given (a new name).
std::string host_component(const std::string& parent, std::string_view name) {
    std::string exact = parent + std::string(name);
    if (entry_exists(exact)) return std::string(name);
    DIR* dir = ::opendir(parent.empty() ? "." : parent.c_str());
    if (dir == nullptr) return std::string(name);
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (ascii::equal_ignoring_case(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
    }
    ::closedir(dir);
    return best.value_or(std::string(name));
}

// The process's working directory as the host spells it ("/home/ann").
std::optional<std::string> working_directory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

// The part of an absolute DOS path (its drive taken off) below the working
// directory, when it lies there: opened relative to it, a file opens
// however deep the working directory is, past the host's limit on a whole
// path. The expanded paths begin with the working directory spelt exactly
// as the host gave it, "/" or "\" between the components.
std::optional<std::string_view> below_working_directory(std::string_view path) {
    auto directory = working_directory();
    if (!directory || *directory == "/" || path.size() < directory->size()) return std::nullopt;
    for (std::size_t i = 0; i < directory->size(); ++i) {
        const char wanted = (*directory)[i];
        if (path[i] != wanted && !(wanted == '/' && is_separator(path[i]))) return std::nullopt;
    }
    if (path.size() == directory->size()) return path.substr(path.size());
    if (!is_separator(path[directory->size()])) return std::nullopt;
    return path.substr(directory->size() + 1);
}

// The host path of a DOS path; nothing for a drive that does not exist.
std::optional<std::string> host_path(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        if (ascii::to_upper(path[0]) != host_drive) return std::nullopt;
        path.remove_prefix(2);
    }
    const auto below = below_working_directory(path);
    const bool from_root = !below && !path.empty() && is_separator(path.front());
    if (below) path = *below;
    std::string result(from_root ? "/" : "");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end])) ++end;
        std::string_view name = path.substr(start, end - start);
        if (!name.empty()) {
            result += name == "." || name == ".." ? std::string(name) : host_component(result, name);
            if (end < path.size()) result += '/';
        }
        start = end + 1;
    }
    if (result.empty()) result.push_back('.');  // the current directory
    return result;
}

// The host path of an entry: its directory mapped as any DOS path, then
// its name exactly as given.
std::optional<std::string> host_path(EntryPath entry) {
    auto directory = host_path(entry.directory);
    if (!directory) return std::nullopt;
    if (directory->back() != '/') directory->push_back('/');
    return *directory + std::string(entry.host_name);
}

std::string parent_of(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Failure failure_of(int error, const std::string& path) {
    switch (error) {
    case ENOENT:
        // (A name with a separator at its end: "no such file".)
        return rules::as_directory_name(path,
                                        is_directory(parent_of(path)) ? Failure::file_not_found : Failure::path_not_found,
                                        is_directory(path));
    case EISDIR:
        // (A name with a separator at its end, being created: "is a directory".)
        return rules::as_directory_name(path, Failure::access_denied, is_directory(path));
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return Failure::path_not_found;
    case EMFILE:
    case ENFILE:
        return Failure::too_many_open_files;
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return Failure::access_denied;
    case EBADF:
        return Failure::invalid_handle;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return Failure::disk_write_error;
    case EROFS:
        return Failure::write_protected;
    default:
        return Failure::general_failure;
    }
}

// DOS's read-only attribute: the running user may not write the file by
// its mode bits. Root may write anything, so for root it is a file with no
// write bit at all; the rule thus holds whoever runs the program.
bool read_only(const std::string& path, const struct stat& st) {
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

Result<Handle> open_host(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return {-1, failure_of(errno, path)};
    // Non-blocking only so that opening a pipe cannot hang; reads block.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return {-1, Failure::access_denied};
    }
    return {fd, Failure::none};
}

// Opening and creating under the DOS read-only rule; nothing for a drive
// that does not exist.
Result<Handle> open_existing(const std::optional<std::string>& host, Access access) {
    if (!host) return {-1, Failure::path_not_found};
    if (access == Access::read_only) return open_host(*host, O_RDONLY);
    struct stat st;
    if (::stat(host->c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && read_only(*host, st))
        return {-1, Failure::access_denied};
    return open_host(*host, O_RDWR);
}

// A disk file is taken for this run alone before its old contents go, so
// that two runs writing one file never leave a mix: a second run waits
// here until the first has closed it (or ended, however it ended), then
// writes its own whole text. Where the file system offers no lock, the
// file is written without one. A device or a FIFO is neither locked nor
// cut. A file that is empty once it is taken (a new one) is not cut: ext4
// takes cutting a file to nothing as the start of its replacement and
// writes it all out when it is closed, which made a new file's run up to
// a third slower.
Failure take_for_writing(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Failure::none;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // The size once taken: another run may have written it meanwhile.
    if (::fstat(fd, &st) == 0 && st.st_size == 0) return Failure::none;
    if (::ftruncate(fd, 0) != 0) return failure_of(errno, "");
    return Failure::none;
}

Result<Handle> create_or_truncate(const std::optional<std::string>& host) {
    if (!host) return {-1, Failure::path_not_found};
    struct stat st;
    if (::stat(host->c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || read_only(*host, st)))
        return {-1, Failure::access_denied};
    auto opened = open_host(*host, O_WRONLY | O_CREAT);
    if (!opened.ok()) return opened;
    if (Failure failure = take_for_writing(static_cast<int>(opened.value)); failed(failure)) {
        ::close(static_cast<int>(opened.value));
        return {-1, failure};
    }
    return opened;
}

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// Ctrl-C ends the run at once, files left as far as they got; the program
// then ends by the signal itself, so that a shell or make that started it
// sees the interrupt and stops too (DOS's status 255 would read as a
// program that handled the key).
extern "C" void end_on_break(int) {
    ::signal(SIGINT, SIG_DFL);
    // The signal is blocked while its handler runs: unblocked, the one
    // raised here is delivered at once.
    sigset_t interrupt;
    ::sigemptyset(&interrupt);
    ::sigaddset(&interrupt, SIGINT);
    ::raise(SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    ::_exit(128 + SIGINT);  // not reached: the default action ends the process
}

bool utf8_terminal() {
    static const bool answer = ::isatty(standard_output) == 1 && [] {
        std::string_view codeset = ::nl_langinfo(CODESET);
        return codeset == "UTF-8" || codeset == "utf8";
    }();
    return answer;
}

int descriptor(Handle handle) { return static_cast<int>(handle); }

Result<std::size_t> write_all(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {done, errno == EPIPE ? Failure::general_failure : failure_of(errno, "")};
        if (n == 0) return {done, Failure::disk_write_error};
        done += static_cast<std::size_t>(n);
    }
    return {done, Failure::none};
}

}  // namespace

void start_program() {
    // A standard handle closed by the caller (">&-") would otherwise be
    // reused by the first file opened: messages would land in the source.
    for (int fd = standard_input; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", O_RDWR);
    std::setlocale(LC_CTYPE, "");
    struct sigaction on_break {}, before {};
    on_break.sa_handler = end_on_break;
    ::sigemptyset(&on_break.sa_mask);
    ::sigaction(SIGINT, &on_break, &before);
    // A program started with Ctrl-C ignored (a background job) keeps it so.
    if (before.sa_handler == SIG_IGN) ::sigaction(SIGINT, &before, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // A file-size limit (ulimit -f) makes the crossing write short and the
    // next one fail with EFBIG, a full disk; its signal would kill the run.
    ::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> command_words(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

HostNames host_names() { return {"/dev/stdin", "/dev/stdout"}; }

std::string manual_page(std::string_view program_name) {
    std::string page = "man ";
    for (char c : program_name) page += ascii::to_lower(c);
    return page;
}

char current_drive() { return host_drive; }

std::optional<std::string> current_directory(char drive) {
    if (ascii::to_upper(drive) != host_drive) return std::nullopt;
    auto working = working_directory();
    if (!working) return std::string();
    std::string directory = working->substr(1);  // without the leading "/"
    std::replace(directory.begin(), directory.end(), '/', '\\');
    return directory;
}

Result<Handle> open_file(std::string_view path, Access access) { return open_existing(host_path(path), access); }

Result<Handle> create_file(std::string_view path) { return create_or_truncate(host_path(path)); }

Result<Handle> open_entry(EntryPath entry, Access access) { return open_existing(host_path(entry), access); }

Result<Handle> create_entry(EntryPath entry) { return create_or_truncate(host_path(entry)); }

Failure close_file(Handle handle) {
    if (::close(descriptor(handle)) != 0 && errno != EINTR) return failure_of(errno, "");
    return Failure::none;
}

// A FIFO opened for reading gives end of file while it has no writer; the
// reader waits for one first, as it would in a blocking open.
void await_fifo_writer(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    struct pollfd wanted {fd, POLLIN, 0};
    while (::poll(&wanted, 1, -1) < 0 && errno == EINTR) {
    }
}

Result<std::size_t> read_file(Handle handle, std::span<std::byte> buffer) {
    // Once a writer has come, a read gives what it wrote, and 0 only at its end.
    await_fifo_writer(descriptor(handle));
    std::size_t done = 0;
    while (done < buffer.size()) {
        ssize_t n = ::read(descriptor(handle), buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {done, failure_of(errno, "")};
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return {done, Failure::none};
}

Result<std::size_t> write_file(Handle handle, std::span<const std::byte> bytes) {
    return write_all(descriptor(handle), reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Result<std::uint64_t> file_size(Handle handle) {
    struct stat st;
    if (::fstat(descriptor(handle), &st) != 0) return {0, failure_of(errno, "")};
    return {S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0, Failure::none};
}

Failure seek_file(Handle handle, std::uint64_t position) {
    if (::lseek(descriptor(handle), static_cast<off_t>(position), SEEK_SET) < 0) return failure_of(errno, "");
    return Failure::none;
}

// A file whose size reads 0 may still hold bytes (the files under /proc
// and /sys are made as they are read), so it is read to its end as a
// stream; an empty file gives the same nothing either way.
bool is_stream(Handle handle) {
    struct stat st;
    return ::fstat(descriptor(handle), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size == 0);
}

bool is_console_input(Handle handle) {
    struct stat file, input;
    return ::fstat(descriptor(handle), &file) == 0 && ::fstat(standard_input, &input) == 0 &&
           file.st_dev == input.st_dev && file.st_ino == input.st_ino;
}

Result<std::vector<ListedEntry>> list_directory(std::string_view directory) {
    auto host = host_path(directory.empty() ? std::string_view(".") : directory);
    if (!host) return {{}, Failure::path_not_found};
    DIR* dir = ::opendir(host->c_str());
    if (dir == nullptr) return {{}, Failure::path_not_found};
    std::string prefix = host->back() == '/' ? *host : *host + '/';
    std::vector<ListedEntry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = prefix + std::string(name);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) continue;
        std::uint8_t attributes = S_ISDIR(st.st_mode) ? attribute::directory : attribute::archive;
        if (name.front() == '.') attributes |= attribute::hidden;
        if (!S_ISDIR(st.st_mode) && read_only(path, st)) attributes |= attribute::read_only;
        entries.push_back({std::string(name), attributes});
    }
    ::closedir(dir);
    return {std::move(entries), Failure::none};
}

bool is_directory(std::string_view path) {
    auto host = host_path(path);
    return host && is_directory(*host);
}

bool same_existing_file(std::string_view a, std::string_view b) {
    auto host_a = host_path(a);
    auto host_b = host_path(b);
    struct stat st_a, st_b;
    return host_a && host_b && ::stat(host_a->c_str(), &st_a) == 0 && ::stat(host_b->c_str(), &st_b) == 0 &&
           st_a.st_dev == st_b.st_dev && st_a.st_ino == st_b.st_ino;
}

bool console_is_device() { return ::isatty(standard_output) == 1; }

// Whether text shows differently in UTF-8: plain ASCII is written as it
// is, with nothing allocated (also for the report of a run out of memory).
bool beyond_ascii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

Failure write_console(std::string_view text) {
    if (utf8_terminal() && beyond_ascii(text)) {
        std::string shown = cp437_to_utf8(text);
        return write_all(standard_output, shown.data(), shown.size()).failure;
    }
    return write_all(standard_output, text.data(), text.size()).failure;
}

// One write for the line and its end, so that lines of runs at once do
// not mix; nothing is allocated.
void write_diagnostic_line(std::string_view text) {
    iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {const_cast<char*>("\n"), 1}};
    ssize_t n;
    do n = ::writev(standard_error, parts, 2);
    while (n < 0 && errno == EINTR);
    if (n >= 0 && static_cast<std::size_t>(n) < text.size() + 1) {
        const std::size_t done = static_cast<std::size_t>(n);
        if (done < text.size()) std::ignore = write_all(standard_error, text.data() + done, text.size() - done);
        std::ignore = write_all(standard_error, "\n", 1);
    }
}

std::optional<std::string> read_console_line() {
    return rules::line_of_bytes([]() -> std::optional<char> {
        char byte = 0;
        ssize_t n;
        do n = ::read(standard_input, &byte, 1);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return std::nullopt;
        return byte;
    });
}

}  // namespace dos
