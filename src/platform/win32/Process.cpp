#include "platform/Process.h"

#include <windows.h>

#include <cstring>

// The program name is skipped as Windows skips it, quoted or not: a path
// with blanks ("C:\Program Files\...") is one name.
std::string ConsoleCommandText(int, char**) { return WindowCommandText(); }

bool ConsoleArgumentsAreExact() { return false; }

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
