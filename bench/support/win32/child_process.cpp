// A benchmark's child program on Windows: CreateProcess with its standard output on a pipe.
#include "child_process.h"

#include "winutil/Text.h"
#include "winutil/Win32.h"

namespace kivo::bench {

namespace {

// Arguments in double quotes; ours hold no quotes of their own.
std::u16string CommandLine(const std::string& AProgram, const std::vector<std::string>& AArgs) {
    // The quotes keep a path or argument with spaces in one piece: prog and --script become "prog"
    // "--script".
    std::string line = "\"" + AProgram + "\"";
    for (const std::string& arg : AArgs)
        line += " \"" + arg + "\"";
    return winutil::ToUtf16(line);
}

} // namespace

struct ChildProcess::Handles {
    PROCESS_INFORMATION Process{};
    HANDLE Output = nullptr; // the pipe's reading end
};

ChildProcess::ChildProcess(const std::string& AProgram, const std::vector<std::string>& AArgs)
    : FHandles(std::make_unique<Handles>()) {
    // TRUE makes the handles created with this inheritable, which the child needs to use them as
    // its standard output and error.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&FHandles->Output, &writeEnd, &inherited, 0))
        return;
    // The reading end stays with this process, so the child does not inherit it.
    SetHandleInformation(FHandles->Output, HANDLE_FLAG_INHERIT, 0);
    HANDLE discard =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = discard;
    // Kept in a named, writable string because CreateProcessW may modify the command line buffer
    // it is given.
    std::u16string line = CommandLine(AProgram, AArgs);
    if (!CreateProcessW(nullptr, winutil::Wide(line.data()), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &FHandles->Process))
        FHandles->Process = PROCESS_INFORMATION{};
    // The child has its own copy by now. If this one stayed open, ReadFile would never report the
    // end of the pipe and Wait() would hang.
    CloseHandle(writeEnd);
    if (discard != INVALID_HANDLE_VALUE)
        CloseHandle(discard);
}

ChildProcess::~ChildProcess() {
    Wait();
}

bool ChildProcess::Started() const {
    return FHandles->Process.hProcess != nullptr;
}

bool ChildProcess::ReadMore() {
    char buffer[4096];
    DWORD got = 0;
    // ReadFile fails once the writing end is closed and the pipe is empty, which is the normal end
    // of output.
    if (FHandles->Output == nullptr ||
        !ReadFile(FHandles->Output, buffer, sizeof buffer, &got, nullptr) || got == 0)
        return false;
    FPending.append(buffer, got);
    return true;
}

// Can be called again: the first call clears the handles, so a later one, such as the
// destructor's, just returns the stored status.
int ChildProcess::Wait() {
    if (FHandles->Output != nullptr) {
        // Read to the end, so that a child still writing never meets a full pipe.
        while (ReadMore()) {
        }
        CloseHandle(FHandles->Output);
        FHandles->Output = nullptr;
    }
    PROCESS_INFORMATION& process = FHandles->Process;
    if (process.hProcess != nullptr) {
        DWORD status = 0;
        // FStatus changes only if both the wait and the query succeed.
        if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
            GetExitCodeProcess(process.hProcess, &status))
            FStatus = static_cast<int>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        process = PROCESS_INFORMATION{};
    }
    return FStatus;
}

} // namespace kivo::bench
