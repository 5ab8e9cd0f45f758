#include "platform/Process.h"

#include <windows.h>

#include <cstring>

std::string ConsoleCommandText(int, char**) {
    const char* line = GetCommandLineA();
    const char* space = std::strchr(line, ' ');
    return space ? std::string(space + 1) : std::string();
}

std::string WindowCommandText() {
    const char* line = GetCommandLineA();
    if (*line == '"') {
        ++line;
        while (*line && *line != '"')
            ++line;
        if (*line == '"')
            ++line;
    } else {
        while (*line && *line != ' ' && *line != '\t')
            ++line;
    }
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

int RunOnLargeStack(size_t, int (*body)(void*), void* argument) {
    // The executables are linked with a 64 MiB stack.
    return body(argument);
}
