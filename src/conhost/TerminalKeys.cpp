#include "conhost/TerminalKeys.h"

namespace {

constexpr unsigned char Escape = 27;
// A control sequence longer than this is not a key; its bytes are taken as
// typed.
constexpr size_t LongestSequence = 16;

KeyDecode Character(int32_t code, DecodedKey* key) {
    key->codes[0] = code;
    key->codeCount = 1;
    key->consumed = 1;
    return KeyDecode::Key;
}

KeyDecode Special(int32_t scan, size_t consumed, DecodedKey* key) {
    key->codes[0] = 0;
    key->codes[1] = scan;
    key->codeCount = 2;
    key->consumed = static_cast<uint8_t>(consumed);
    return KeyDecode::Key;
}

KeyDecode Skipped(size_t consumed, DecodedKey* key) {
    key->codeCount = 0;
    key->consumed = static_cast<uint8_t>(consumed);
    return KeyDecode::Skip;
}

// The key of a final letter after ESC [ or ESC O (xterm and its kin);
// 0 for none.
int32_t LetterScan(unsigned char letter) {
    switch (letter) {
    case 'A': return SCAN_UP;
    case 'B': return SCAN_DOWN;
    case 'C': return SCAN_RIGHT;
    case 'D': return SCAN_LEFT;
    case 'E': return SCAN_CENTER;
    case 'H': return SCAN_HOME;
    case 'F': return SCAN_END;
    case 'P': return SCAN_F1;
    case 'Q': return SCAN_F1 + 1;
    case 'R': return SCAN_F1 + 2;
    case 'S': return SCAN_F1 + 3;
    case 'M': return SCAN_KEYPAD_ENTER;
    default: return 0;
    }
}

// The key of ESC [ n ~ (VT220 style); 0 for none.
int32_t TildeScan(unsigned number) {
    switch (number) {
    case 1:
    case 7: return SCAN_HOME;
    case 2: return SCAN_INSERT;
    case 3: return SCAN_DELETE;
    case 4:
    case 8: return SCAN_END;
    case 5: return SCAN_PAGE_UP;
    case 6: return SCAN_PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<int32_t>(SCAN_F1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<int32_t>(SCAN_F1 + 5 + number - 17);
    case 23: return SCAN_F11;
    case 24: return SCAN_F12;
    default: return 0;
    }
}

// ESC [ parameters intermediates final. Modifier parameters (";5" for Ctrl)
// do not change the scan code, as they do not on the console.
KeyDecode ControlSequence(const unsigned char* bytes, size_t count, bool atEnd, DecodedKey* key) {
    size_t at = 2;
    // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E.
    if (at < count && bytes[at] == '[') {
        if (at + 1 >= count)
            return atEnd ? Character(Escape, key) : KeyDecode::NeedMore;
        unsigned char letter = bytes[at + 1];
        if (letter >= 'A' && letter <= 'E')
            return Special(SCAN_F1 + (letter - 'A'), at + 2, key);
        return Skipped(at + 2, key);
    }
    unsigned first = 0;
    bool inFirst = true;
    for (; at < count && at < LongestSequence; ++at) {
        unsigned char c = bytes[at];
        if (c >= '0' && c <= '9') {
            if (inFirst)
                first = first * 10 + (c - '0');
        } else if (c == ';' || c == ':') {
            inFirst = false;
        } else if ((c >= 0x20 && c <= 0x2F) || (c >= 0x3C && c <= 0x3F)) {
            // Intermediate bytes and private parameter marks ('?', '>').
        } else if (c >= 0x40 && c <= 0x7E) {
            // Shift+Tab (back tab): the console gives the Tab character.
            if (c == 'Z') {
                Character(9, key);
                key->consumed = static_cast<uint8_t>(at + 1);
                return KeyDecode::Key;
            }
            int32_t scan = c == '~' ? TildeScan(first) : LetterScan(c);
            return scan ? Special(scan, at + 1, key) : Skipped(at + 1, key);
        } else {
            // Not a control sequence after all.
            return Character(Escape, key);
        }
    }
    if (at >= LongestSequence || atEnd)
        return Character(Escape, key);
    return KeyDecode::NeedMore;
}

} // namespace

KeyDecode DecodeTerminalKey(const unsigned char* bytes, size_t count, bool atEnd, DecodedKey* key) {
    if (bytes[0] == 127)
        return Character(8, key);
    if (bytes[0] != Escape)
        return Character(bytes[0], key);
    if (count < 2)
        return atEnd ? Character(Escape, key) : KeyDecode::NeedMore;
    if (bytes[1] == '[')
        return ControlSequence(bytes, count, atEnd, key);
    if (bytes[1] == 'O') {
        if (count < 3)
            return atEnd ? Character(Escape, key) : KeyDecode::NeedMore;
        int32_t scan = LetterScan(bytes[2]);
        return scan ? Special(scan, 3, key) : Skipped(3, key);
    }
    // Escape before anything else (Alt+key, or Escape typed quickly before a
    // key) is the Escape key; the next byte is a key of its own.
    return Character(Escape, key);
}
