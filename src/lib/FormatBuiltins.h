// The builtins of formatted output and input (the printf and scanf families).
// Their rows are in the stream group's table.
#pragma once

struct InterpContext;

int BuiltinPrintf(InterpContext* cx);
int BuiltinFprintf(InterpContext* cx);
int BuiltinSprintf(InterpContext* cx);
int BuiltinScanf(InterpContext* cx);
int BuiltinFscanf(InterpContext* cx);
int BuiltinSscanf(InterpContext* cx);
