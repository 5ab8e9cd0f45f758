// The window group of OrvanWNT: windows created, subclassed and driven by
// scripts.
#pragma once

#include "core/api/Builtin.h"

// Registers the group with its per-run state: the windows the run created
// or subclassed, all released when the run ends.
void RegisterWindowGroup(InterpContext* cx);
