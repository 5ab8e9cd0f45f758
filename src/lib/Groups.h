// The builtin library on a context.
#pragma once

struct InterpContext;

// The registration steps of a top context, in their order: every group of
// the library with the constants that come with it. The host's own groups
// come after these (HostScreen::RegisterHostGroups).
void RegisterBuiltinGroups(InterpContext* cx);

// Whether a builtin of that name is registered; a host that must not reach
// the system (a fuzzing harness) leaves out the rows it refuses.
using BuiltinRowFilter = bool (*)(const char* name);
// RegisterBuiltinGroups with only the rows `keep` accepts: the groups, their
// states and the constants stay the same, a call of a row left out finds no
// such builtin.
void RegisterBuiltinGroups(InterpContext* cx, BuiltinRowFilter keep);
