/*
 * Runs a command through the system's command processor and blocks until it ends, returning its
 * exit code, or -1 when the process cannot be started. Both public functions ask CommandProcessor
 * for the program, so the existence test and the launch agree while COMSPEC stays unchanged.
 */
#include "platform/Shell.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string CommandProcessor() {
    const char* comspec = std::getenv("COMSPEC");
    return comspec && *comspec ? comspec : "cmd.exe";
}

} // namespace

bool CommandProcessorExists() {
    std::string path = CommandProcessor();
    char found[MAX_PATH + 1];
    // A full path is settled by its attributes; a bare cmd.exe usually needs the search. Only a
    // zero result means not found.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ||
           SearchPathA(nullptr, path.c_str(), nullptr, sizeof found, found, nullptr) != 0;
}

int RunCommand(const char* command, char* const* environment) {
    std::string line = "\"" + CommandProcessor() + "\" /c " + command;
    // The environment block: the entries one after another, each ended by a
    // zero, and one zero more at the end.
    std::string block;
    for (char* const* entry = environment; entry && *entry; ++entry) {
        block += *entry;
        block += '\0';
    }
    block += '\0';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // With zero flags the block is read as ANSI text, and TRUE passes inheritable handles to the
    // child.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, block.data(), nullptr,
                        &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
