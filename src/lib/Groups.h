// The builtin library on a context.
#pragma once

struct InterpContext;

// The registration steps of a top context, in their order: every group of
// the library with the constants that come with it. The host's own groups
// come after these (HostScreen::RegisterHostGroups).
void RegisterBuiltinGroups(InterpContext* cx);
