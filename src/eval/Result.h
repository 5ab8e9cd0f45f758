// The result slot of a call context.
#pragma once

#include "eval/InterpContext.h"

struct Value;

// Stores the call's result. With Copy a new temporary is assigned from
// `value` (numbers and structures copied, arrays shared); with New and
// Reference `value` itself is stored (New hands its ownership over).
// Returns false when the copy cannot be made (the error is raised).
bool SetResult(InterpContext* cx, Value* value, ResultKind kind);
