// The general-utilities group: conversions, sorting, random numbers, exit and the environment.
#include "lib/GroupTables.h"

constexpr BuiltinEntry UtilityBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
