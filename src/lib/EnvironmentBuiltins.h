// The builtins of the environment and of running commands. getenv, putenv
// and system are rows of the utility group; ESet of the console's system
// group.
#pragma once

struct InterpContext;

int BuiltinGetenv(InterpContext* cx);
int BuiltinPutenv(InterpContext* cx);
int BuiltinESet(InterpContext* cx);
int BuiltinSystem(InterpContext* cx);
