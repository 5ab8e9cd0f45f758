// The mathematics group: the functions of math on script numbers.
#include "lib/GroupTables.h"

constexpr BuiltinEntry MathBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
