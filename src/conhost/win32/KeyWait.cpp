/*
 * Holds the caller until a key goes down on standard input's console, with the input mode changed
 * only for the wait.
 */
#include "conhost/ConsoleHost.h"

#include <windows.h>

void WaitForKeyPress() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
        return; // standard input is not a console
    SetConsoleMode(input, 0);
    INPUT_RECORD record;
    DWORD read;
    while (ReadConsoleInputA(input, &record, 1, &read) && read == 1) {
        // Key releases do not count, but Shift or Ctrl pressed alone does.
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
            break;
    }
    SetConsoleMode(input, mode);
}
