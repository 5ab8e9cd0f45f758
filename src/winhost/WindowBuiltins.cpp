// The window group of OrvanWNT: windows created, subclassed and driven by
// scripts, whose window procedures are script functions.
#include "winhost/WindowBuiltins.h"

constexpr BuiltinEntry WindowBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
