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
// The v-forms take their values from a script va_list (5108 when it names
// no running call) and leave the va_list where it was.
int BuiltinVprintf(InterpContext* cx);
int BuiltinVfprintf(InterpContext* cx);
int BuiltinVsprintf(InterpContext* cx);
int BuiltinVscanf(InterpContext* cx);
int BuiltinVfscanf(InterpContext* cx);
int BuiltinVsscanf(InterpContext* cx);
