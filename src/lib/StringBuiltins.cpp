// The string group: strings and memory blocks, as in string.h.
#include "lib/GroupTables.h"

constexpr BuiltinEntry StringBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
