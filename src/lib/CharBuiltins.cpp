// The character group: character classes and case, as in ctype.
//
// The C library's classification is defined for EOF (-1) and the values of
// unsigned char only, so it is asked about those alone: any other number is
// in no class, and tolower and toupper give it back unchanged. A class test
// gives 1 when true, the same on every platform, rather than whatever bit
// the C library's table happens to hold.
#include "core/eval/Value.h"
#include "lib/GroupTables.h"

#include <cctype>

namespace {

bool InCtypeDomain(int32_t c) { return c >= -1 && c <= 255; }

// The argument read as an integer, or false after raising.
bool CharacterArg(InterpContext* cx, int32_t* c) {
    Value* value = CheckedArg(cx, 0, ArgCheck::Numeric);
    if (!value)
        return false;
    *c = ScalarAsInteger(value);
    return true;
}

template <int (*Classify)(int)> int BuiltinClass(InterpContext* cx) {
    int32_t c;
    if (CharacterArg(cx, &c))
        ReturnInt(cx, InCtypeDomain(c) && Classify(c) != 0 ? 1 : 0);
    return 0;
}

template <int (*Convert)(int)> int BuiltinConvert(InterpContext* cx) {
    int32_t c;
    if (CharacterArg(cx, &c))
        ReturnInt(cx, InCtypeDomain(c) ? Convert(c) : c);
    return 0;
}

// The C functions by address: <cctype> may also offer them as macros.
int Isalnum(int c) { return std::isalnum(c); }
int Isalpha(int c) { return std::isalpha(c); }
int Iscntrl(int c) { return std::iscntrl(c); }
int Isdigit(int c) { return std::isdigit(c); }
int Isgraph(int c) { return std::isgraph(c); }
int Islower(int c) { return std::islower(c); }
int Isprint(int c) { return std::isprint(c); }
int Ispunct(int c) { return std::ispunct(c); }
int Isspace(int c) { return std::isspace(c); }
int Isupper(int c) { return std::isupper(c); }
int Isxdigit(int c) { return std::isxdigit(c); }
int Tolower(int c) { return std::tolower(c); }
int Toupper(int c) { return std::toupper(c); }
// Not in ISO C; defined here for every value.
int Isascii(int c) { return c >= 0 && c <= 127; }

int BuiltinToascii(InterpContext* cx) {
    int32_t c;
    if (CharacterArg(cx, &c))
        ReturnInt(cx, c & 0x7F);
    return 0;
}

} // namespace

constexpr BuiltinEntry CharBuiltins[] = {
    {"isalnum", BuiltinClass<Isalnum>, 1, 1},   {"isalpha", BuiltinClass<Isalpha>, 1, 1},
    {"isascii", BuiltinClass<Isascii>, 1, 1},   {"iscntrl", BuiltinClass<Iscntrl>, 1, 1},
    {"isdigit", BuiltinClass<Isdigit>, 1, 1},   {"isgraph", BuiltinClass<Isgraph>, 1, 1},
    {"islower", BuiltinClass<Islower>, 1, 1},   {"isprint", BuiltinClass<Isprint>, 1, 1},
    {"ispunct", BuiltinClass<Ispunct>, 1, 1},   {"isspace", BuiltinClass<Isspace>, 1, 1},
    {"isupper", BuiltinClass<Isupper>, 1, 1},   {"isxdigit", BuiltinClass<Isxdigit>, 1, 1},
    {"toascii", BuiltinToascii, 1, 1},          {"tolower", BuiltinConvert<Tolower>, 1, 1},
    {"toupper", BuiltinConvert<Toupper>, 1, 1}, {nullptr, nullptr, 0, 0},
};
