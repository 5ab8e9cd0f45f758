// The window group of OrvanWNT: windows created, subclassed and driven by
// scripts.
#pragma once

#include "lib/Builtin.h"

extern const BuiltinEntry WindowBuiltins[];
