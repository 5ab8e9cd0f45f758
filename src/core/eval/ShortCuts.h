// Whether the evaluator takes its short paths beside the general token walk.
// A build configured with ORVAN_SHORTCUTS=OFF runs the general walk alone:
// the same golden scripts then pin both, and the differential tester
// compares the two builds on generated programs.
#pragma once

#ifndef ORVAN_SHORTCUTS
#define ORVAN_SHORTCUTS 1
#endif

inline constexpr bool ShortCutsOn = ORVAN_SHORTCUTS != 0;
