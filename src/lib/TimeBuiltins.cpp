// The time group: the processor clock and calendar times.
#include "lib/GroupTables.h"

constexpr BuiltinEntry TimeBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
