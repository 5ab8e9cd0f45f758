// The window group of OrvanWNT: windows created, subclassed and driven by
// scripts.
#pragma once

#include "core/api/Builtin.h"

extern const BuiltinEntry WindowBuiltins[];
