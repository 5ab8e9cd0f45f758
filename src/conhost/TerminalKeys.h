// Turning the bytes a terminal sends for a key into the key codes that the
// console's ReadKey delivers: a character is its byte, and a key without a
// character (the arrows, Home, End, Page Up/Down, Insert, Delete, F1 to F12)
// is 0 followed by the key's keyboard scan code, as on the Win32 console.
//
// Pure: no terminal is touched, so the table of sequences is tested as such.
#pragma once

#include <cstddef>
#include <cstdint>

// Scan codes of the keys a terminal reports by escape sequences.
enum ScanCode : int32_t {
    SCAN_F1 = 59, // F1 to F10 are 59 to 68
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_PAGE_UP = 73,
    SCAN_LEFT = 75,
    SCAN_CENTER = 76, // keypad 5 without Num Lock
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_PAGE_DOWN = 81,
    SCAN_INSERT = 82,
    SCAN_DELETE = 83,
    SCAN_F11 = 87,
    SCAN_F12 = 88,
    SCAN_KEYPAD_ENTER = 28,
};

enum class KeyDecode {
    Key,      // [codes] holds one or two codes; [consumed] bytes were used
    Skip,     // a complete sequence for no key ReadKey knows: drop [consumed] bytes
    NeedMore, // the bytes so far begin a sequence; wait for more
};

struct DecodedKey {
    int32_t codes[2];
    uint8_t codeCount;
    uint8_t consumed;
};

// Decodes the first key of [bytes] ([count] of them, at least one). When
// [atEnd] is true no further byte will come soon (a pause after an escape, or
// the end of the input), so an unfinished sequence is taken byte by byte:
// a lone Escape is the key 27. Byte 127, which terminals send for Backspace,
// is 8 as on the console.
KeyDecode DecodeTerminalKey(const unsigned char* bytes, size_t count, bool atEnd, DecodedKey* key);
