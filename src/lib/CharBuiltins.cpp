// The character group: character classes and case, as in ctype.
#include "lib/GroupTables.h"

constexpr BuiltinEntry CharBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
