// The window group of OrvanWNT: windows created, subclassed and driven by
// scripts, whose window procedures are script functions.
#include "winhost/WindowBuiltins.h"

#include "lib/ScreenBuiltins.h"

constexpr BuiltinEntry WindowBuiltins[] = {
    {"ScreenHandle", BuiltinScreenHandle, 0, 0},
    {nullptr, nullptr, 0, 0},
};
