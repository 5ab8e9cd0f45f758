#include "InjectKey.h"

#include <windows.h>

bool InjectCtrlC() {
    HANDLE input = CreateFileA("conin$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return false;
    INPUT_RECORD records[2] = {};
    for (int i = 0; i < 2; ++i) {
        KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        records[i].EventType = KEY_EVENT;
        key.bKeyDown = i == 0;
        key.wRepeatCount = 1;
        key.wVirtualKeyCode = 'C';
        key.wVirtualScanCode = 46;
        key.uChar.AsciiChar = 3;
        key.dwControlKeyState = LEFT_CTRL_PRESSED;
    }
    // In input mode 0, as at a key read: Wine turns a Ctrl+C written in
    // processed mode into a control event.
    DWORD mode = 0;
    bool haveMode = GetConsoleMode(input, &mode);
    SetConsoleMode(input, 0);
    DWORD written = 0;
    bool ok = WriteConsoleInputA(input, records, 2, &written) && written == 2;
    if (haveMode)
        SetConsoleMode(input, mode);
    CloseHandle(input);
    return ok;
}
