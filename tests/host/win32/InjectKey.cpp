/*
 * Puts key presses into the console's input buffer as records, so that the program reads them as
 * if typed. Scripts and the fixed test keys are first turned into a list of keys, which one helper
 * writes out in order; the single Ctrl+C follows the same steps by itself. Each key becomes a
 * press and a release, written while the console's input mode is briefly 0. False means that the
 * console could not be opened or a write fell short.
 */
#include "InjectKey.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

struct Key {
    WORD virtualKey;
    WORD scanCode;
    char character;
    DWORD state;
};

// Writes the keys in order and stops at the first failure; keys already written stay in the input.
// A count of zero succeeds if the console opens.
bool Inject(const Key* keys, int count) {
    // This name reaches the console even when standard input is redirected. Reading the mode needs
    // read access, and adding records needs write access.
    HANDLE input =
        CreateFileA("conin$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    for (int k = 0; k < count && ok; ++k) {
        INPUT_RECORD records[2] = {};
        for (int i = 0; i < 2; ++i) {
            KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
            records[i].EventType = KEY_EVENT;
            key.bKeyDown = i == 0;
            key.wRepeatCount = 1;
            key.wVirtualKeyCode = keys[k].virtualKey;
            key.wVirtualScanCode = keys[k].scanCode;
            key.uChar.AsciiChar = keys[k].character;
            key.dwControlKeyState = keys[k].state;
        }
        DWORD mode = 0;
        // The old mode is put back after each key, even after a failed write, but only if it could
        // be read.
        bool haveMode = GetConsoleMode(input, &mode);
        SetConsoleMode(input, 0); // see InjectCtrlC
        DWORD written = 0;
        ok = WriteConsoleInputA(input, records, 2, &written) && written == 2;
        if (haveMode)
            SetConsoleMode(input, mode);
    }
    CloseHandle(input);
    return ok;
}

} // namespace

bool InjectKeyScript(const char* script) {
    struct Named {
        const char* name;
        Key key;
    };
    // The cursor keys and Delete carry the enhanced flag and no character; Backspace and Enter
    // carry their control characters, 8 and 13.
    const Named named[] = {
        {"{LEFT}", {VK_LEFT, 75, 0, ENHANCED_KEY}},
        {"{RIGHT}", {VK_RIGHT, 77, 0, ENHANCED_KEY}},
        {"{UP}", {VK_UP, 72, 0, ENHANCED_KEY}},
        {"{DOWN}", {VK_DOWN, 80, 0, ENHANCED_KEY}},
        {"{HOME}", {VK_HOME, 71, 0, ENHANCED_KEY}},
        {"{END}", {VK_END, 79, 0, ENHANCED_KEY}},
        {"{DEL}", {VK_DELETE, 83, 0, ENHANCED_KEY}},
        {"{BS}", {VK_BACK, 14, 8, 0}},
        {"{CR}", {VK_RETURN, 28, 13, 0}},
    };
    std::vector<Key> keys;
    for (const char* at = script; *at;) {
        bool found = false;
        for (const Named& entry : named) {
            size_t length = std::strlen(entry.name);
            // Names match exactly, case included: "{LEFT}" is one key, while "{left}" is typed as
            // six characters.
            if (std::strncmp(at, entry.name, length) == 0) {
                keys.push_back(entry.key);
                at += length;
                found = true;
                break;
            }
        }
        if (found)
            continue;
        // The low byte is the virtual key and bit 0x100 means Shift: on a US layout 'A' gives
        // 0x141, key 0x41 with Shift.
        SHORT scan = VkKeyScanA(*at);
        WORD virtualKey = static_cast<WORD>(scan & 0xFF);
        keys.push_back({virtualKey, static_cast<WORD>(MapVirtualKeyA(virtualKey, 0)), *at,
                        (scan & 0x100) ? static_cast<DWORD>(SHIFT_PRESSED) : 0});
        ++at;
    }
    return Inject(keys.data(), static_cast<int>(keys.size()));
}

bool InjectTestKeys() {
    const Key keys[] = {
        {VK_LEFT, 75, 0, ENHANCED_KEY},
        {VK_F1, 59, 0, 0},
        {'A', 30, 'a', 0},
        {'C', 46, 3, LEFT_CTRL_PRESSED},
    };
    // The count must match the table above.
    return Inject(keys, 4);
}

bool InjectCtrlC() {
    HANDLE input =
        CreateFileA("conin$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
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
