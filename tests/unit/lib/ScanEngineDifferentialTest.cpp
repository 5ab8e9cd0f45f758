// The scanner against the C library's sscanf on inputs where the C standard
// leaves nothing open: the same count and the same values stored.
#include "lib/ScanEngine.h"
#include "support/FormatTestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// At most two conversions per row; `kinds` names them: i for an int, f for
// a double, s for a string of at most 15 characters (the format gives the
// width), c for one character.
struct Row {
    const char* format;
    // A suppressed conversion stores nothing and gets no letter: "%*d %d" has the kinds "i".
    const char* kinds;
    const char* input;
};

// Several rows stop early on purpose. "5:x" stores one number and then fails, an empty input gives
// EOF, and "abc" under "%d" gives 0. "%2f%f" splits "12345" into 12 and 345, "%i" reads "0x10" as
// 16 and "-010" as -8, and "%c%c" takes the leading space as a character.
const Row Rows[] = {
    {"%d %d", "ii", "12 -34"},
    {"%d%d", "ii", "  +7\n\t8"},
    {"%3d%d", "ii", "123456"},
    {"%x %X", "ii", "1f 0xAB"},
    {"%o,%u", "ii", "777,4000"},
    {"%i %i", "ii", "0x10 -010"},
    {"%i%i", "ii", "9 z"},
    {"%d:%d", "ii", "5:x"},
    {"%d %d", "ii", "5"},
    {"%d", "i", ""},
    {"%d", "i", "abc"},
    {"%f %e", "ff", "3.25 -1.5e3"},
    {"%g%g", "ff", ".5 7."},
    {"%f,%f", "ff", "1e-3,+2E+2"},
    {"%2f%f", "ff", "12345"},
    {"%15s %15s", "ss", "hello world"},
    {"%3s%15s", "ss", "abcdefg"},
    {"%15[a-z]%15s", "ss", "abc123"},
    {"%15[^\n]", "s", "a line of text\nnext"},
    {"%c%c", "cc", " x"},
    {"%c %c", "cc", "a   b"},
    {"%*d %d", "i", "1 2"},
    {"%*s %15s", "s", "skip keep"},
    {"x%dy%d", "ii", "x1y2"},
    {"x%dy%d", "ii", "x1z2"},
    {"%d%%%d", "ii", "5%6"},
    {"%15[0-9]:%d", "si", "12:34"},
};

// The row's format for the C library: a double conversion needs its "l".
std::string NativeFormat(const char* format) {
    // Copies the format and puts an "l" before each e, f or g conversion, so "%2f%f" becomes
    // "%2lf%lf". Without it sscanf would write a float into the double of a Slot. Characters of a
    // set are copied as ordinary text, which works as long as no set in the rows contains a
    // percent sign.
    std::string out;
    for (const char* p = format; *p; ++p) {
        out += *p;
        if (*p != '%')
            continue;
        // Both signs of "%%" are consumed together; otherwise the second would be taken for the
        // start of a new conversion.
        if (p[1] == '%') {
            out += *++p;
            continue;
        }
        // The star and the width come before the length letter, so they are copied first.
        while (p[1] == '*' || (p[1] >= '0' && p[1] <= '9'))
            out += *++p;
        if (p[1] == 'e' || p[1] == 'f' || p[1] == 'g')
            out += 'l';
    }
    return out;
}

struct Slot {
    // The fields start with recognisable values, so a failing comparison shows when nothing was
    // stored.
    int whole = -99;
    double real = -99;
    // Room for the 15 characters a row's width allows, plus the terminating zero.
    char text[16] = "untouched";
    char byte = '?';
    void* For(char kind) {
        return kind == 'i'   ? static_cast<void*>(&whole)
               : kind == 'f' ? static_cast<void*>(&real)
               : kind == 's' ? static_cast<void*>(text)
                             : static_cast<void*>(&byte);
    }
    // Uses the same print formats as ShowValue, so equal strings mean equal values. Seventeen
    // significant digits are enough to tell any two different doubles apart.
    std::string Show(char kind) const {
        char buffer[64];
        if (kind == 'i')
            snprintf(buffer, sizeof buffer, "%d", whole);
        else if (kind == 'f')
            snprintf(buffer, sizeof buffer, "%.17g", real);
        else if (kind == 's')
            snprintf(buffer, sizeof buffer, "\"%s\"", text);
        else
            snprintf(buffer, sizeof buffer, "'%c'", byte);
        return buffer;
    }
};

std::string ShowValue(Value* value, char kind) {
    // Strings are cut at 40 characters below, which with two quotes and the zero fit into these 64
    // bytes.
    char buffer[64];
    if (kind == 'i')
        snprintf(buffer, sizeof buffer, "%d", ScalarAsInteger(value));
    else if (kind == 'f')
        snprintf(buffer, sizeof buffer, "%.17g", ScalarAsFloat(value));
    else if (kind == 's')
        snprintf(buffer, sizeof buffer, "\"%.40s\"",
                 static_cast<const char*>(ElementAddress(value, 0)));
    else
        snprintf(buffer, sizeof buffer, "'%c'", static_cast<char>(ScalarAsInteger(value)));
    return buffer;
}

using ScanDifferentialTest = FormatTest;

TEST_F(ScanDifferentialTest, CountsAndValuesMatchTheCLibrary) {
    for (const Row& row : Rows) {
        std::string kinds = row.kinds;
        Slot slots[2];
        std::string native = NativeFormat(row.format);
        // sscanf has to get a pointer of the right type for each storing conversion, so the number
        // of kinds picks the call.
        int want = kinds.size() == 1 ? sscanf(row.input, native.c_str(), slots[0].For(kinds[0]))
                                     : sscanf(row.input, native.c_str(), slots[0].For(kinds[0]),
                                              slots[1].For(kinds[1]));
        std::vector<Value*> targets;
        // Fresh undefined targets let each conversion choose the type, untouched by the row
        // before.
        for (size_t i = 0; i < kinds.size(); ++i)
            targets.push_back(Keep(NewValue(TypeUndefined, 0)));
        int32_t got = Scan(row.input, row.format, targets);
        EXPECT_EQ(got, want) << row.format << " on \"" << row.input << "\"";
        // Only stored values are compared. The index is signed because want is -1 at end of input,
        // and the loop must then not run at all.
        for (int i = 0; i < want && i < static_cast<int>(kinds.size()); ++i)
            EXPECT_EQ(ShowValue(targets[i], kinds[i]), slots[i].Show(kinds[i]))
                << row.format << " on \"" << row.input << "\", target " << i;
    }
}

} // namespace
