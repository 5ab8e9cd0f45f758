// The keyboard of the console host on Windows: key events from the console's
// own input buffer ("conin$", so that keys come from the console even when
// standard input is redirected), read in input mode 0, and the console
// control handler that turns Ctrl+C, Ctrl+Break and the close events into
// break and quit requests.
#include "base/HostRequests.h"
#include "conhost/ConsoleDevice.h"

#include <windows.h>

namespace {

// Opened the first time they are needed and kept; a failed open is tried
// again at the next need (a console may have been attached since).
HANDLE input = INVALID_HANDLE_VALUE;
HANDLE echoOutput = INVALID_HANDLE_VALUE;

HANDLE ConsoleInput() {
    if (input == INVALID_HANDLE_VALUE)
        // Writing too, though only read: Windows takes either, and Wine sets
        // input mode 0 (Ctrl+C read as 3) only on a handle open for both.
        input = CreateFileA("conin$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    return input;
}

HANDLE ConsoleOutput() {
    if (echoOutput == INVALID_HANDLE_VALUE)
        echoOutput = CreateFileA("conout$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 0, nullptr);
    return echoOutput;
}

// A key going down that is not Shift, Ctrl or Alt on its own.
bool IsKeyPress(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown)
        return false;
    WORD key = record.Event.KeyEvent.wVirtualKeyCode;
    return key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU;
}

BOOL WINAPI OnControlEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        RequestBreak();
    else
        RequestQuit(); // close, log-off, shut-down
    // Handled: the script stops at its next statement check instead.
    return TRUE;
}

// Before the program's entry point: both requests clear, the handler in
// place for good. This file is always linked with the console host, since
// its key reads are.
struct InstallControlHandler {
    InstallControlHandler() {
        ClearBreakRequest();
        ClearQuitRequest();
        SetConsoleCtrlHandler(OnControlEvent, TRUE);
    }
} installControlHandler;

} // namespace

bool DeviceReadKey(ConsoleKey* result) {
    HANDLE console = ConsoleInput();
    if (console == INVALID_HANDLE_VALUE)
        return false;
    // Mode 0 for the read only: no line input, no echo, and Ctrl+C arrives as
    // the character 3 instead of a control event.
    DWORD mode;
    bool haveMode = GetConsoleMode(console, &mode);
    SetConsoleMode(console, 0);
    INPUT_RECORD record;
    DWORD read = 0;
    bool got = false;
    while (ReadConsoleInputA(console, &record, 1, &read) && read == 1) {
        if (IsKeyPress(record)) {
            got = true;
            break;
        }
    }
    if (haveMode)
        SetConsoleMode(console, mode);
    if (!got)
        return false;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    auto character = static_cast<unsigned char>(key.uChar.AsciiChar);
    if (character == 0 || (key.dwControlKeyState & ENHANCED_KEY)) {
        result->codes[0] = 0;
        result->codes[1] = key.wVirtualScanCode;
        result->codeCount = 2;
    } else {
        result->codes[0] = character;
        result->codes[1] = 0;
        result->codeCount = 1;
    }
    result->repeats = key.wRepeatCount ? key.wRepeatCount : 1;
    return true;
}

bool DeviceKeyWaiting() {
    HANDLE console = ConsoleInput();
    if (console == INVALID_HANDLE_VALUE)
        return false;
    INPUT_RECORD record;
    DWORD count = 0;
    // Mouse, focus, size and key-up events ahead of a key would never be
    // read as one: drop them.
    while (PeekConsoleInputA(console, &record, 1, &count) && count == 1) {
        if (IsKeyPress(record))
            return true;
        ReadConsoleInputA(console, &record, 1, &count);
    }
    return false;
}

bool DeviceInteractive() { return ConsoleInput() != INVALID_HANDLE_VALUE; }

void DeviceEcho(unsigned char character) {
    HANDLE console = ConsoleOutput();
    DWORD written;
    if (console != INVALID_HANDLE_VALUE)
        WriteConsoleA(console, &character, 1, &written, nullptr);
}

// The console mode is put back after every read; nothing is left to undo.
void DeviceRestoreInput() {}

// A console shows keys only as a read takes them.
void DeviceSilenceTyping() {}
void DeviceEchoTyping(bool) {}
