#include "conhost/ConsoleHost.h"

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
