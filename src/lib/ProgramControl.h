// The builtins that end runs: exit, atexit, abort, and Interpret, which
// starts one. Their rows are in the utility and data groups' tables.
#pragma once

struct InterpContext;

int BuiltinExit(InterpContext* cx);
int BuiltinAtexit(InterpContext* cx);
int BuiltinAbort(InterpContext* cx);
int BuiltinInterpret(InterpContext* cx);
