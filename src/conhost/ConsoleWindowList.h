// WindowList in OrvanNT: the handles of the top-level windows or of one
// window's children. On Linux there are no such windows: the result is 0.
#pragma once

struct InterpContext;

int BuiltinWindowList(InterpContext* cx);
