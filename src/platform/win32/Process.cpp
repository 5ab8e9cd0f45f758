#include "platform/Process.h"

#include <windows.h>

#include <cstring>

std::string ConsoleCommandText(int, char**) {
    const char* line = GetCommandLineA();
    const char* space = std::strchr(line, ' ');
    return space ? std::string(space + 1) : std::string();
}

int RunOnLargeStack(size_t, int (*body)(void*), void* argument) {
    // The executables are linked with a 64 MiB stack.
    return body(argument);
}
