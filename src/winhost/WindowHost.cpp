#include "winhost/WindowHost.h"

#include "core/api/Builtin.h"
#include "winhost/WindowBuiltins.h"

#include <windows.h>

#include <cstdio>

namespace {
// Formatted console output is cut at this length.
constexpr size_t ConsoleBufferSize = 1500;
} // namespace

int WindowHost::VPrintf(InterpContext*, FILE* stream, const char* format, va_list args) {
    if (stream != stderr) {
        int written = vfprintf(stream, format, args);
        fflush(stream);
        return written;
    }
    char text[ConsoleBufferSize];
    int length = vsnprintf(text, sizeof text, format, args);
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return length;
}

void WindowHost::ReportError(InterpContext* cx, FILE* stream, const char* message,
                             const char* position) {
    // One box for the message and one for the position line.
    if (message)
        Printf(cx, stream, "%s", message);
    if (position)
        Printf(cx, stream, "%s", position);
}

void WindowHost::ShowFatalMessage(const char* text) {
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// A plain sleep until the text window exists to dispatch messages during it.
bool WindowHost::WaitMilliseconds(InterpContext*, uint32_t milliseconds) {
    Sleep(milliseconds);
    return true;
}

void WindowHost::RegisterHostGroups(InterpContext* cx) {
    // The window group's procedures are declared with these conventions;
    // they are the system group's values once more.
    DefineConstant(cx, "CDECL", 55);
    DefineConstant(cx, "PASCAL", 77);
    RegisterGroup(cx, WindowBuiltins, nullptr, nullptr);
}
