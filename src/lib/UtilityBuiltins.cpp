// The general-utilities group: conversions, sorting, random numbers, exit and the environment.
#include "lib/GroupTables.h"
#include "lib/EnvironmentBuiltins.h"
#include "lib/ProgramControl.h"

extern const BuiltinEntry UtilityBuiltins[] = {
    {"abort", BuiltinAbort, 0, 1},
    {"atexit", BuiltinAtexit, 1, 1},
    {"exit", BuiltinExit, 1, 1},
    {"getenv", BuiltinGetenv, 0, 1},
    {"putenv", BuiltinPutenv, 2, 2},
    {"system", BuiltinSystem, 1, NoUpperBound},
    {nullptr, nullptr, 0, 0},
};
