// The console itself, one per process, as the console host uses it: the
// Win32 console under Windows, the terminal on standard input and output
// under Linux. Each platform directory implements these.
#pragma once

#include <cstdint>

// One key press as the console reports it.
struct ConsoleKey {
    int32_t codes[2]; // the character, or 0 and the scan code
    uint8_t codeCount;
    uint32_t repeats; // at least 1
};

// Waits for the next key press; false when no key will come.
bool DeviceReadKey(ConsoleKey* key);
// Whether a key press is waiting; other input waiting before it is dropped.
bool DeviceKeyWaiting();
// Whether someone can press a key (a console or terminal, not a pipe).
bool DeviceInteractive();
// Shows [character] as typed.
void DeviceEcho(unsigned char character);

// The screen; all of them do nothing, or give 0, without a screen.
void DeviceScreenSize(int32_t* columns, int32_t* rows);
void DeviceClearScreen();
void DeviceGetCursor(int32_t* column, int32_t* row);
void DeviceSetCursor(int32_t column, int32_t row);
uintptr_t DeviceWindowHandle();

void DeviceSleep(uint32_t milliseconds);
// Puts the keyboard back as the program found it, should it be left changed
// (the fatal path calls this before it ends the process).
void DeviceRestoreInput();
// Keeps keys typed while a script runs from being shown (a terminal echoes
// them as they arrive, a console does not), until DeviceRestoreInput.
void DeviceSilenceTyping();
// Echo on (true) for the length of a line read of standard input, then off
// again (false).
void DeviceEchoTyping(bool echo);
