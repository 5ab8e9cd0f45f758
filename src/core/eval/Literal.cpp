// Literal text: numbers, quoted characters and strings, and {lists} of
// numbers, as written in source code and in environment variables.
#include "base/Text.h"
#include "core/eval/Value.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Digits 8 and 9 fail here, so an octal number or escape stops before them.
bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

int HexDigitValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A C integer as a 32-bit long reads it: optional sign, "0x" with up to 16
// hexadecimal digits wrapping at 32 bits, a leading 0 for octal, decimal
// otherwise; decimal and octal saturate at the 32-bit limits as strtol does
// with a 32-bit long. Returns the characters consumed (0: none).
size_t ScanInteger(const char* text, int32_t* result) {
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The prefix counts only when a hexadecimal digit follows. In "0xg" the octal branch below
    // reads just the "0", returns 1 and leaves "xg" in the text.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0) {
        p += 2;
        uint32_t value = 0;
        // A 17th digit is left in the text. Unsigned arithmetic drops the high bits without
        // overflow, so "0x1FFFFFFFF" keeps 0xFFFFFFFF and comes out as -1.
        for (int digits = 0; digits < 16 && HexDigitValue(*p) >= 0; ++digits, ++p)
            value = value * 16 + static_cast<uint32_t>(HexDigitValue(*p));
        *result = static_cast<int32_t>(negative ? 0u - value : value);
        return static_cast<size_t>(p - text);
    }
    if (!IsDigit(*p))
        return 0;
    // The leading 0 is an octal digit itself, so the loop takes at least one character: "017"
    // gives 15, while "089" gives 0 with one character consumed.
    int base = *p == '0' ? 8 : 10;
    int64_t value = 0;
    for (; base == 8 ? IsOctalDigit(*p) : IsDigit(*p); ++p) {
        value = value * base + (*p - '0');
        // The clamp sits one above INT32_MAX so that its negation is exactly INT32_MIN. Clamping
        // in each round also keeps the 64-bit product from overflowing, while the remaining digits
        // are still consumed.
        if (value > int64_t(INT32_MAX) + 1) // keep clamping: the result saturates
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    // Only a positive number can still be too large here: 2147483648 becomes 2147483647.
    if (value > INT32_MAX)
        value = INT32_MAX;
    *result = static_cast<int32_t>(value);
    return static_cast<size_t>(p - text);
}

// The length of a decimal C floating-point number at `text`: sign, digits
// with an optional point, optional exponent. Infinities, NaNs and
// hexadecimal floats are not literals. 0: none.
size_t ScanFloatLength(const char* text) {
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (IsDigit(*p))
        ++p;
    // At least one digit is needed on either side of the point: "5." and ".5" both measure 2, and
    // a lone "." measures 0.
    bool any = p > digits;
    if (*p == '.') {
        ++p;
        const char* fraction = p;
        while (IsDigit(*p))
            ++p;
        any = any || p > fraction;
    }
    if (!any)
        return 0;
    if (*p == 'e' || *p == 'E') {
        // The exponent is tried on a separate pointer and joins the number only if it has a digit.
        // "1e+" therefore measures 1 and leaves "e+" in the text.
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (IsDigit(*exponent)) {
            p = exponent;
            while (IsDigit(*p))
                ++p;
        }
    }
    return static_cast<size_t>(p - text);
}

// The number usually has more text behind it, as in "{1.5,2}", so strtod gets a terminated copy of
// just the measured characters. Up to 63 characters fit the stack buffer with their terminator;
// longer ones go through a string and are not cut short.
double ConvertFloat(const char* text, size_t length) {
    char small[64];
    if (length < sizeof small) {
        std::memcpy(small, text, length);
        small[length] = '\0';
        return std::strtod(small, nullptr);
    }
    return std::strtod(std::string(text, length).c_str(), nullptr);
}

// One scanned number. `real` is set only when isFloat is true; otherwise `whole` holds the value.
// Neither may be read after a scan that consumed nothing.
struct Number {
    bool isFloat;
    int32_t whole;
    double real;
};

// The longer of the integer and float readings; the integer on a tie.
size_t ScanNumber(const char* text, Number* number) {
    // Examples: "12" measures 2 both ways and stays an integer, "1.5" measures 1 against 3 and is
    // a float, "0x1F" measures 4 against 1 and is an integer. "089" measures 1 against 3, so it
    // becomes the float 89.
    size_t wholeLength = ScanInteger(text, &number->whole);
    size_t realLength = ScanFloatLength(text);
    number->isFloat = realLength > wholeLength;
    if (number->isFloat)
        number->real = ConvertFloat(text, realLength);
    return number->isFloat ? realLength : wholeLength;
}

// One character of a quoted literal with its escape; stores the byte and
// returns the characters consumed.
size_t ScanQuotedCharacter(const char* p, bool escapes, uint8_t* byte) {
    // Without escapes a backslash is an ordinary byte.
    if (!escapes || *p != '\\') {
        *byte = static_cast<uint8_t>(*p);
        return 1;
    }
    char c = p[1];
    switch (c) {
    case 'a': *byte = 7; return 2;
    case 'b': *byte = 8; return 2;
    case 'f': *byte = 12; return 2;
    case 'n': *byte = 10; return 2;
    case 'r': *byte = 13; return 2;
    case 't': *byte = 9; return 2;
    case 'v': *byte = 11; return 2;
    default: break;
    }
    if (c == 'x' || c == 'X') {
        // At most two digits are read, so "\x414" is the byte 65 followed by the character "4".
        // With no digit at all the byte is 0 and two characters are consumed.
        size_t used = 2;
        unsigned value = 0;
        for (int digits = 0; digits < 2 && HexDigitValue(p[used]) >= 0; ++digits, ++used)
            value = value * 16 + static_cast<unsigned>(HexDigitValue(p[used]));
        *byte = static_cast<uint8_t>(value);
        return used;
    }
    if (IsOctalDigit(c)) {
        size_t used = 1;
        unsigned value = 0;
        // "\101" gives 65. In "\400" the first two digits make 32, the third would make 256, so
        // the byte is 0 and the last "0" is read next as an ordinary character.
        for (int digits = 0; digits < 3 && IsOctalDigit(p[used]); ++digits, ++used) {
            unsigned next = value * 8 + static_cast<unsigned>(p[used] - '0');
            if (next > 255) {
                // The digit that would overflow ends the escape and stays in
                // the text; the escape itself stands for 0.
                *byte = 0;
                return used;
            }
            value = next;
        }
        *byte = static_cast<uint8_t>(value);
        return used;
    }
    // A backslash right before the terminator consumes only itself. The caller then meets the
    // terminator and stops instead of stepping past the end of the text.
    if (c == '\0') {
        *byte = '\\';
        return 1;
    }
    *byte = static_cast<uint8_t>(c);
    // Both characters are consumed, so an escaped quote goes into the bytes and does not end the
    // literal in ParseQuoted.
    return 2;
}

// Returns a new one-dimensional byte array that the caller must release.
Value* ByteArray(const std::vector<uint8_t>& bytes, bool isString) {
    Value* value = NewValue(TypeByte, 1);
    if (isString)
        MarkString(value);
    if (!bytes.empty())
        WriteBytes(value, bytes.data(), 0, bytes.size());
    return value;
}

// The quote decides the result: double quotes and backquotes make a string with a closing 0, even
// when empty; single quotes make a byte scalar from one byte and an array without a closing 0 from
// several. Returns null, with *end untouched, when the quote is never closed or single quotes hold
// nothing.
Value* ParseQuoted(const char* text, const char** end) {
    char quote = text[0];
    bool escapes = quote != '`';
    std::vector<uint8_t> bytes;
    const char* p = text + 1;
    // The quote is compared before any escape is read, and backquotes have no escapes, so a
    // backslash right before the closing backquote does not hide it.
    while (*p != quote) {
        if (*p == '\0')
            return nullptr;
        uint8_t byte;
        p += ScanQuotedCharacter(p, escapes, &byte);
        bytes.push_back(byte);
    }
    *end = p + 1;
    if (quote != '\'') {
        bytes.push_back(0);
        return ByteArray(bytes, true);
    }
    if (bytes.empty())
        return nullptr;
    if (bytes.size() == 1) {
        Value* value = NewValue(TypeByte, 0);
        WriteScalar(value, &bytes[0], TypeByte);
        return value;
    }
    return ByteArray(bytes, false);
}

// Each comma must be followed by a number and each number by a comma or the brace, so "{}", "{1,}"
// and "{1 2}" all return null. The numbers are gathered first because the element type depends on
// all of them.
Value* ParseList(const char* text, const char** end) {
    std::vector<Number> numbers;
    const char* p = text + 1;
    for (;;) {
        while (IsBlank(*p))
            ++p;
        Number number;
        size_t used = ScanNumber(p, &number);
        if (used == 0)
            return nullptr;
        numbers.push_back(number);
        p += used;
        while (IsBlank(*p))
            ++p;
        if (*p == '}')
            break;
        if (*p != ',')
            return nullptr;
        ++p;
    }
    *end = p + 1;
    bool anyFloat = false;
    for (const Number& number : numbers)
        anyFloat = anyFloat || number.isFloat;
    // One float makes the whole array float: "{1, 2.5}" has two float elements, although the 1 was
    // read as an integer.
    Value* value = NewValue(anyFloat ? TypeFloat : TypeInteger, 1);
    for (size_t i = 0; i < numbers.size(); ++i) {
        const Number& number = numbers[i];
        // Each number is passed with the type it was read as, since only that field of Number is
        // set for it.
        if (number.isFloat)
            WriteElement(value, static_cast<int32_t>(i), &number.real, TypeFloat);
        else
            WriteElement(value, static_cast<int32_t>(i), &number.whole, TypeInteger);
    }
    return value;
}

// Takes the longest number at the start and leaves the rest to the caller: "12abc" gives 12 with
// *end at the "a".
Value* ParseNumber(const char* text, const char** end) {
    Number number;
    size_t used = ScanNumber(text, &number);
    if (used == 0)
        return nullptr;
    *end = text + used;
    if (!number.isFloat)
        return NewIntValue(number.whole);
    return NewFloatValue(number.real);
}

} // namespace

// Picks the parser by the first character after blanks. The target is assigned only once the
// literal is complete and the whole-text check has passed; on an earlier failure target and *end
// keep their old contents.
bool ParseLiteral(Value* target, InterpContext* cx, const char* text, bool wholeText,
                  const char** end) {
    while (IsBlank(*text))
        ++text;
    const char* after = text;
    Value* literal = nullptr;
    if (*text == '"' || *text == '\'' || *text == '`')
        literal = ParseQuoted(text, &after);
    else if (*text == '{')
        literal = ParseList(text, &after);
    else
        literal = ParseNumber(text, &after);
    if (!literal)
        return false;
    if (wholeText) {
        // Trailing blanks are skipped on a separate pointer, so *end still points right after the
        // literal and not after the blanks.
        const char* rest = after;
        while (IsBlank(*rest))
            ++rest;
        if (*rest != '\0') {
            ReleaseValue(literal);
            return false;
        }
    }
    // The literal is released whether or not the assignment worked, and *end is set in both cases.
    bool assigned = Assign(target, cx, literal);
    ReleaseValue(literal);
    if (end)
        *end = after;
    return assigned;
}
