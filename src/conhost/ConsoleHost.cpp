#include "conhost/ConsoleHost.h"

#include "lib/HostBuiltins.h"

int ConsoleHost::VPrintf(InterpContext*, FILE* stream, const char* format, va_list args) {
    int written = vfprintf(stream, format, args);
    if (stream == stdout || stream == stderr)
        fflush(stream);
    return written;
}

void ConsoleHost::ShowFatalMessage(const char* text) {
    fprintf(stderr, "\a\a%s\n", text);
    fflush(stderr);
    WaitForKeyPress();
}

// The console adds no builtin group of its own, and its size is the
// console's: ScreenSize only reports it. These live here, where the program
// always links them, rather than in a file of their own that the linker would
// never look for once it has passed the console library.
const uint8_t ScreenSizeMaximum = 0;

void RegisterHostGroups(InterpContext* cx) {}
