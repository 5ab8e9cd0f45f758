// Raising numbered errors. Nothing is thrown: a raise prints the message and
// the position line on the error stream, moves the context to the Error run
// state and returns false, so that callers can write `return RaiseError(...)`.
#pragma once

#include "base/Messages.h"

struct InterpContext;

// Reports unless an error is already pending (overrides a pending exit).
bool RaiseError(InterpContext* cx, ErrorNumber number, ...);
// Reports only while the run state is Normal.
bool RaiseIfNormal(InterpContext* cx, ErrorNumber number, ...);
// Prints the text whatever the state; then, unless an error is pending,
// enters Error and prints the position line.
bool RaiseText(InterpContext* cx, const char* format, ...);

// Prints the position line if a position is known.
void ReportPosition(InterpContext* cx);
