// The screen and keyboard builtins. Their rows are in the data, keyboard and
// system (or window) groups' tables.
#pragma once

struct InterpContext;

int BuiltinScreenSize(InterpContext* cx);
int BuiltinScreenCursor(InterpContext* cx);
int BuiltinScreenClear(InterpContext* cx);
int BuiltinScreenHandle(InterpContext* cx);
int BuiltinGetch(InterpContext* cx);
int BuiltinGetche(InterpContext* cx);
int BuiltinKbhit(InterpContext* cx);
