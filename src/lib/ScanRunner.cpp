// The scanner of the input engine: reads a rewritten scan format the way the
// C standard's fscanf does, from any ScanInput, into the job's items.
//
// It is written here rather than borrowed from the C library because input
// may come from a reader that is no C stream (the host's keyboard, a
// string), and because the libraries differ where the standard is plain:
// here an input item is the longest prefix of a matching sequence that one
// character of push-back allows ("0x" or "1e" alone is a matching failure),
// integers are converted as strtol and strtoul do with a 32-bit long, and a
// "%c" that meets the end of input before its width is not assigned.
#include "lib/ScanEngine.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Look() when the field width is used up.
constexpr int WidthEnd = -2;
constexpr uint32_t NoWidth = UINT32_MAX;

enum class Outcome { Done, Mismatch, InputEnd };

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int DigitValue(int c, int base) {
    int value = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'z' ? c - 'a' + 10
                : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                       : 99;
    return value < base ? value : -1;
}

// Skips white space; false when input ended first. The first other
// character is left unread.
bool SkipSpace(ScanInput* input) {
    int c;
    while (IsSpace(c = input->Get())) {
    }
    if (c == EOF)
        return false;
    input->Unget(c);
    return true;
}

// The characters of one input field: at most `width` of them, looked at one
// ahead; the character looked at and not taken is pushed back at the end.
class Field {
public:
    Field(ScanInput* input, uint32_t width) : input_(input), left_(width) {}
    ~Field() {
        if (have_ && current_ != EOF)
            input_->Unget(current_);
    }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    int Look() {
        if (left_ == 0)
            return WidthEnd;
        if (!have_) {
            current_ = input_->Get();
            have_ = true;
        }
        return current_;
    }
    // Takes the character Look() returned into `text`.
    void Take(std::string* text) {
        text->push_back(static_cast<char>(current_));
        have_ = false;
        if (left_ != NoWidth)
            --left_;
    }
    // Looks, and takes the character when it is `a` or `b`.
    bool TakeEither(char a, char b, std::string* text) {
        int c = Look();
        if (c != a && c != b)
            return false;
        Take(text);
        return true;
    }

private:
    ScanInput* input_;
    uint32_t left_;
    int current_ = EOF;
    bool have_ = false;
};

// The value strtol (`isSigned`) or strtoul would give with a 32-bit long.
int32_t IntegerValue(uint64_t magnitude, bool negative, bool isSigned) {
    if (isSigned) {
        if (negative)
            return magnitude > 0x80000000u ? INT32_MIN : static_cast<int32_t>(0 - magnitude);
        return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
    }
    if (magnitude > UINT32_MAX)
        return static_cast<int32_t>(UINT32_MAX);
    uint32_t value = static_cast<uint32_t>(magnitude);
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// An integer in `base` (0: the prefix decides, as for "%i").
Outcome ScanInteger(ScanInput* input, uint32_t width, int base, bool isSigned, int32_t* out) {
    if (!SkipSpace(input))
        return Outcome::InputEnd;
    Field field(input, width);
    std::string text;
    bool negative = field.Look() == '-';
    field.TakeEither('+', '-', &text);
    int digits = 0;
    if ((base == 0 || base == 16) && field.TakeEither('0', '0', &text)) {
        ++digits;
        if (field.TakeEither('x', 'X', &text)) {
            base = 16;
            digits = 0; // "0x" needs a digit of its own
        } else if (base == 0) {
            base = 8;
        }
    }
    if (base == 0)
        base = 10;
    uint64_t magnitude = 0;
    for (int d; (d = DigitValue(field.Look(), base)) >= 0; ++digits) {
        field.Take(&text);
        // Saturates just past 32 bits: enough to tell an overflow.
        magnitude = magnitude > UINT32_MAX ? magnitude : magnitude * base + d;
    }
    if (digits == 0)
        return Outcome::Mismatch;
    *out = IntegerValue(magnitude, negative, isSigned);
    return Outcome::Done;
}

// Takes the letters of `word` in either case; false at the first other one.
bool TakeWord(Field& field, const char* word, std::string* text) {
    for (; *word; ++word)
        if (!field.TakeEither(*word, static_cast<char>(*word - 'a' + 'A'), text))
            return false;
    return true;
}

// "inf", "infinity", "nan" and "nan(chars)", after the sign.
Outcome ScanSpecialFloat(Field& field, bool negative, std::string* text, double* out) {
    if (Lower(static_cast<char>(field.Look())) == 'i') {
        if (!TakeWord(field, "inf", text))
            return Outcome::Mismatch;
        if (Lower(static_cast<char>(field.Look())) == 'i' && !TakeWord(field, "inity", text))
            return Outcome::Mismatch;
        *out = negative ? -HUGE_VAL : HUGE_VAL;
        return Outcome::Done;
    }
    if (!TakeWord(field, "nan", text))
        return Outcome::Mismatch;
    if (field.TakeEither('(', '(', text)) {
        for (int c; (c = field.Look()) == '_' || DigitValue(c, 36) >= 0;)
            field.Take(text);
        if (!field.TakeEither(')', ')', text))
            return Outcome::Mismatch;
    }
    *out = negative ? -NAN : NAN;
    return Outcome::Done;
}

// A floating number in any form strtod accepts.
Outcome ScanFloat(ScanInput* input, uint32_t width, double* out) {
    if (!SkipSpace(input))
        return Outcome::InputEnd;
    Field field(input, width);
    std::string text;
    bool negative = field.Look() == '-';
    field.TakeEither('+', '-', &text);
    char first = Lower(static_cast<char>(field.Look()));
    if (first == 'i' || first == 'n')
        return ScanSpecialFloat(field, negative, &text, out);
    int base = 10;
    int digits = 0;
    if (field.TakeEither('0', '0', &text)) {
        ++digits;
        if (field.TakeEither('x', 'X', &text)) {
            base = 16;
            digits = 0;
        }
    }
    for (; DigitValue(field.Look(), base) >= 0; ++digits)
        field.Take(&text);
    if (field.TakeEither('.', '.', &text))
        for (; DigitValue(field.Look(), base) >= 0; ++digits)
            field.Take(&text);
    if (digits == 0)
        return Outcome::Mismatch;
    if (base == 10 ? field.TakeEither('e', 'E', &text) : field.TakeEither('p', 'P', &text)) {
        field.TakeEither('+', '-', &text);
        int exponentDigits = 0;
        for (; DigitValue(field.Look(), 10) >= 0; ++exponentDigits)
            field.Take(&text);
        if (exponentDigits == 0)
            return Outcome::Mismatch;
    }
    *out = strtod(text.c_str(), nullptr);
    return Outcome::Done;
}

// "%s": a word of non-space characters, followed by its zero.
Outcome ScanWord(ScanInput* input, uint32_t width, std::string* text) {
    if (!SkipSpace(input))
        return Outcome::InputEnd;
    Field field(input, width);
    for (int c; (c = field.Look()) >= 0 && !IsSpace(c);)
        field.Take(text);
    text->push_back('\0');
    return Outcome::Done;
}

// "%c": exactly `width` characters, white space included.
Outcome ScanCharacters(ScanInput* input, uint32_t width, std::string* text) {
    Field field(input, width);
    for (uint32_t i = 0; i < width; ++i) {
        int c = field.Look();
        if (c == EOF)
            return text->empty() ? Outcome::InputEnd : Outcome::Mismatch;
        field.Take(text);
    }
    return Outcome::Done;
}

// "%[": the characters of the set, followed by their zero.
Outcome ScanSet(ScanInput* input, uint32_t width, const bool* set, std::string* text) {
    Field field(input, width);
    int c;
    while ((c = field.Look()) >= 0 && set[c])
        field.Take(text);
    if (text->empty())
        return c == EOF ? Outcome::InputEnd : Outcome::Mismatch;
    text->push_back('\0');
    return Outcome::Done;
}

// One conversion of the rewritten format, from after its "%".
struct Conversion {
    bool suppressed = false;
    bool hasWidth = false;
    uint32_t width = NoWidth;
    char letter = 0; // lower case
    bool set[256] = {};
};

// Reads a conversion's description; false for a scan set without its "]"
// (which the walk lets through as "%[]"), which ends the scan.
bool ParseConversion(const char*& p, Conversion* conversion) {
    if (*p == '*') {
        conversion->suppressed = true;
        ++p;
    }
    if (*p >= '0' && *p <= '9') {
        conversion->hasWidth = true;
        uint32_t width = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            width = width > INT32_MAX / 10 ? INT32_MAX : width * 10 + (*p - '0');
        conversion->width = width;
    }
    if (*p == 'l')
        ++p;
    conversion->letter = Lower(*p);
    if (*p)
        ++p;
    if (conversion->letter != '[')
        return true;
    // As in C, a "]" right after "[" or "[^" belongs to the set.
    bool negate = *p == '^';
    if (negate)
        ++p;
    if (*p == ']')
        conversion->set[static_cast<unsigned char>(*p++)] = true;
    while (*p && *p != ']') {
        auto low = static_cast<unsigned char>(p[0]);
        if (p[1] == '-' && p[2] && p[2] != ']' && low <= static_cast<unsigned char>(p[2])) {
            for (int c = low; c <= static_cast<unsigned char>(p[2]); ++c)
                conversion->set[c] = true;
            p += 3;
        } else {
            conversion->set[low] = true;
            ++p;
        }
    }
    if (*p != ']')
        return false;
    ++p;
    if (negate)
        for (bool& member : conversion->set)
            member = !member;
    return true;
}

// Scans one conversion into `item` (null when suppressed).
Outcome ScanConversion(ScanInput* input, const Conversion& conversion, FormatItem* item) {
    int32_t whole = 0;
    double real = 0;
    std::string text;
    Outcome outcome = Outcome::Mismatch;
    uint32_t width = conversion.width;
    switch (conversion.letter) {
    case 'd': outcome = ScanInteger(input, width, 10, true, &whole); break;
    case 'i': outcome = ScanInteger(input, width, 0, true, &whole); break;
    case 'o': outcome = ScanInteger(input, width, 8, false, &whole); break;
    case 'u': outcome = ScanInteger(input, width, 10, false, &whole); break;
    case 'x': outcome = ScanInteger(input, width, 16, false, &whole); break;
    case 'e':
    case 'f':
    case 'g': outcome = ScanFloat(input, width, &real); break;
    case 's': outcome = ScanWord(input, width, &text); break;
    case 'c': outcome = ScanCharacters(input, conversion.hasWidth ? width : 1, &text); break;
    case '[': outcome = ScanSet(input, width, conversion.set, &text); break;
    default: break;
    }
    if (outcome != Outcome::Done || !item)
        return outcome;
    switch (item->kind) {
    case ItemKind::Long: item->data.whole = whole; break;
    case ItemKind::Double: item->data.real = real; break;
    case ItemKind::Char: item->data.byte = static_cast<uint8_t>(text[0]); break;
    default: item->buffer.assign(text.begin(), text.end()); break;
    }
    return outcome;
}

} // namespace

int32_t ScanWalkedJob(FormatJob* job, ScanInput* input) {
    const char* p = job->rewritten.c_str();
    size_t nextItem = 0;
    int32_t assigned = 0;
    // Input that ends before the first conversion, suppressed or not, is EOF.
    bool converted = false;
    auto inputEnded = [&] { return converted ? assigned : EOF; };
    while (*p) {
        if (IsSpace(static_cast<unsigned char>(*p))) {
            while (IsSpace(static_cast<unsigned char>(*p)))
                ++p;
            SkipSpace(input);
            continue;
        }
        bool percentSign = p[0] == '%' && p[1] == '%';
        if (*p != '%' || percentSign) {
            // An ordinary character, or "%%" after skipped white space.
            if (percentSign && !SkipSpace(input))
                return inputEnded();
            int c = input->Get();
            if (c == EOF)
                return inputEnded();
            if (c != static_cast<unsigned char>(*p)) {
                input->Unget(c);
                return assigned;
            }
            p += percentSign ? 2 : 1;
            continue;
        }
        ++p;
        Conversion conversion;
        if (!ParseConversion(p, &conversion))
            return assigned;
        FormatItem* item = nullptr;
        if (!conversion.suppressed) {
            if (nextItem >= job->items.size())
                return assigned;
            item = &job->items[nextItem];
        }
        Outcome outcome = ScanConversion(input, conversion, item);
        if (outcome == Outcome::InputEnd)
            return inputEnded();
        if (outcome == Outcome::Mismatch)
            return assigned;
        converted = true;
        if (item) {
            ++nextItem;
            ++assigned;
        }
    }
    return assigned;
}
