// Runs a Windows program under the exact command line a user would type
// (the program's name, then the end-to-end row's arguments joined by one
// blank), which `wine PROGRAM args...` cannot give: Wine quotes arguments
// with blanks, TABs or quotes. Usage, under Wine:
//   launch_command_line PROGRAM-PATH   (the command tail in the
//   environment variable TOOL_TEST_COMMAND_TAIL as the hexadecimal digits
//   of its UTF-8 bytes, so that no locale of Wine's changes it)
// Standard handles are passed on; the exit status is the program's.
#include <string>

#include "host/windows/wide_text.hpp"

#include <windows.h>

namespace {

std::wstring command_tail() {
    std::wstring hex;
    if (DWORD size = ::GetEnvironmentVariableW(L"TOOL_TEST_COMMAND_TAIL", nullptr, 0); size > 0) {
        hex.resize(size);
        hex.resize(::GetEnvironmentVariableW(L"TOOL_TEST_COMMAND_TAIL", hex.data(), size));
    }
    auto digit = [](wchar_t c) { return c <= L'9' ? c - L'0' : c - L'A' + 10; };
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    return dos::wide::to_utf16(bytes);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 125;
    const std::wstring program = argv[1];
    const std::wstring tail = command_tail();
    std::wstring name = program.substr(program.find_last_of(L"\\/") + 1);
    std::wstring command_line = tail.empty() ? name : name + L" " + tail;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &started))
        return 127;
    ::CloseHandle(started.hThread);
    ::WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 126;
    ::GetExitCodeProcess(started.hProcess, &status);
    return static_cast<int>(status);
}
