#include "platform/Programs.h"

#include <windows.h>

#include <string>

struct ChildProcess {
    PROCESS_INFORMATION process;
    // The handles given to the program for its standard streams, in the
    // order stdin, stdout, stderr; closed when it is finished with.
    HANDLE given[3];
};

namespace {

const DWORD SharedForWriting = FILE_SHARE_WRITE | FILE_SHARE_READ | FILE_SHARE_DELETE;
const DWORD StandardIds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// The program's own standard handle, as an inheritable copy.
HANDLE InheritableOwnHandle(int which) {
    HANDLE own = GetStdHandle(StandardIds[which]);
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (own == nullptr || own == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return INVALID_HANDLE_VALUE;
    return copy;
}

// The script's stream goes to the console for the time the program runs,
// and the program gets the file: outputs positioned at their end. The file
// is shared for reading and deleting as well: under Wine the console made
// for the program inherits the handle and keeps it after the program ends,
// which would lock the script out of its own file.
HANDLE HandOverFile(int which, FILE* stream, const char* file) {
    freopen("CON", which == 0 ? "rt" : "wt", stream);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE handle = which == 0
                        ? CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                        : CreateFileA(file, GENERIC_WRITE, SharedForWriting, &inherit, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE && which != 0)
        SetFilePointer(handle, 0, nullptr, FILE_END);
    return handle;
}

} // namespace

ChildProcess* StartChildProcess(const char*, const char* commandLine, char* const*,
                                char* const* environment, StandardHandOver* handOver) {
    auto* child = new ChildProcess{};
    for (HANDLE& handle : child->given)
        handle = INVALID_HANDLE_VALUE;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (handOver) {
        // Standard error first, then output, then input.
        for (int which = 2; which >= 0; --which) {
            fflush(handOver->streams[which]);
            child->given[which] =
                handOver->files[which]
                    ? HandOverFile(which, handOver->streams[which], handOver->files[which])
                    : InheritableOwnHandle(which);
        }
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = child->given[0];
        startup.hStdOutput = child->given[1];
        startup.hStdError = child->given[2];
    }
    std::string block;
    if (environment) {
        for (char* const* entry = environment; *entry; ++entry) {
            block += *entry;
            block += '\0';
        }
        block += '\0';
    }
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE,
                        environment ? block.data() : nullptr, nullptr, &startup, &child->process)) {
        FinishChildProcess(child, handOver);
        return nullptr;
    }
    return child;
}

void WaitUntilChildIdle(ChildProcess* child, uint32_t milliseconds) {
    WaitForInputIdle(child->process.hProcess, milliseconds);
}

bool ReadChildExitCode(ChildProcess* child, bool* running, int32_t* exitCode) {
    DWORD code = 0;
    if (!GetExitCodeProcess(child->process.hProcess, &code))
        return false;
    *running = code == STILL_ACTIVE;
    *exitCode = static_cast<int32_t>(code);
    return true;
}

bool ProcessWindowsExist() { return true; }

namespace {

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK CheckWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

uintptr_t FindChildWindow(ChildProcess* child) {
    WindowSearch search{child->process.dwProcessId, nullptr};
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
    return reinterpret_cast<uintptr_t>(search.found);
}

int32_t ChildProcessId(ChildProcess* child) {
    return static_cast<int32_t>(child->process.dwProcessId);
}

void FinishChildProcess(ChildProcess* child, StandardHandOver* handOver) {
    if (child->process.hThread)
        CloseHandle(child->process.hThread);
    if (child->process.hProcess)
        CloseHandle(child->process.hProcess);
    // Input, then error, then output: each file handed over is closed and
    // the script's stream goes back to it.
    for (int which : {0, 2, 1}) {
        if (child->given[which] != INVALID_HANDLE_VALUE)
            CloseHandle(child->given[which]);
        if (handOver && handOver->files[which])
            freopen(handOver->files[which], which == 0 ? "rt" : "at", handOver->streams[which]);
    }
    delete child;
}
