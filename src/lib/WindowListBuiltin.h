// WindowList, in both programs: the handles of the top-level windows, or of
// one window's children, as an integer array; 0 when there are none (always
// on Linux).
#pragma once

struct InterpContext;

int BuiltinWindowList(InterpContext* cx);
