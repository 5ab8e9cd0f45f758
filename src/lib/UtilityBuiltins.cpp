// The general-utilities group: conversions, sorting, random numbers, exit and the environment.
#include "lib/GroupTables.h"
#include "lib/ProgramControl.h"

extern const BuiltinEntry UtilityBuiltins[] = {
    {"abort", BuiltinAbort, 0, 1},
    {"atexit", BuiltinAtexit, 1, 1},
    {"exit", BuiltinExit, 1, 1},
    {nullptr, nullptr, 0, 0},
};
