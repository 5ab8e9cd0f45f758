// The variable-argument group: va_start, va_arg and va_end on a script function's arguments.
#include "lib/GroupTables.h"

constexpr BuiltinEntry VarArgBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
