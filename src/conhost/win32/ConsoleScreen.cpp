// The screen of the console host on Windows: the console screen buffer behind
// standard output. When standard output is not a console the buffer calls
// fail; the size is then 0 by 0 and the other operations do nothing.
#include "conhost/ConsoleDevice.h"

#include <windows.h>

#include <cstdio>

namespace {

HANDLE ScreenBuffer() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool ReadBufferInfo(CONSOLE_SCREEN_BUFFER_INFO* info) {
    return GetConsoleScreenBufferInfo(ScreenBuffer(), info) != 0;
}

} // namespace

void DeviceScreenSize(int32_t* columns, int32_t* rows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (ReadBufferInfo(&info)) {
        // The buffer, not its window: a script sees every line it can address.
        *columns = info.dwSize.X;
        *rows = info.dwSize.Y;
    } else {
        *columns = 0;
        *rows = 0;
    }
}

void DeviceClearScreen() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!ReadBufferInfo(&info))
        return;
    HANDLE buffer = ScreenBuffer();
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    COORD origin = {0, 0};
    DWORD done;
    FillConsoleOutputCharacterA(buffer, ' ', cells, origin, &done);
    // The attribute in force now, read again after the blanks went in.
    if (ReadBufferInfo(&info))
        FillConsoleOutputAttribute(buffer, info.wAttributes, cells, origin, &done);
    SetConsoleCursorPosition(buffer, origin);
}

void DeviceGetCursor(int32_t* column, int32_t* row) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (ReadBufferInfo(&info)) {
        *column = info.dwCursorPosition.X;
        *row = info.dwCursorPosition.Y;
    } else {
        *column = 0;
        *row = 0;
    }
}

void DeviceSetCursor(int32_t column, int32_t row) {
    COORD position = {static_cast<SHORT>(column), static_cast<SHORT>(row)};
    SetConsoleCursorPosition(ScreenBuffer(), position);
}

// The console window is found by its title: a title of our own making for a
// moment, so that no other window can share it, then the old title back.
uintptr_t DeviceWindowHandle() {
    char saved[1024] = {};
    GetConsoleTitleA(saved, sizeof saved);
    char unique[32];
    snprintf(unique, sizeof unique, "%lx%lx", static_cast<unsigned long>(GetTickCount()),
             static_cast<unsigned long>(GetCurrentProcessId()));
    SetConsoleTitleA(unique);
    Sleep(40); // for the new title to reach the window
    HWND window = FindWindowA(nullptr, unique);
    SetConsoleTitleA(saved);
    return reinterpret_cast<uintptr_t>(window);
}

void DeviceSleep(uint32_t milliseconds) { Sleep(milliseconds); }
