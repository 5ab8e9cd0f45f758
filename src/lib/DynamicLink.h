// DynamicLink: calling a procedure exported by a dynamic-link library. Its
// row is in the system group's table; the group's state is the list of
// modules its context loaded (ConstructSystemState in GroupTables.h).
#pragma once

struct InterpContext;

int BuiltinDynamicLink(InterpContext* cx);
