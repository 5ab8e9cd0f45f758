// The table of each builtin group, one file per group, and the state
// functions of the groups that have them. Groups.cpp registers them all.
#pragma once

#include "core/api/Builtin.h"

extern const BuiltinEntry DataBuiltins[]; // data and memory
extern const BuiltinEntry KeyboardBuiltins[];
extern const BuiltinEntry CharBuiltins[]; // character classes and case
extern const BuiltinEntry MathBuiltins[];
extern const BuiltinEntry DiagnosticBuiltins[]; // assert, __errno
extern const BuiltinEntry SystemBuiltins[];     // dynamic link calls and the system's own
extern const BuiltinEntry VarArgBuiltins[];     // va_start, va_arg, va_end
extern const BuiltinEntry StreamBuiltins[];
extern const BuiltinEntry UtilityBuiltins[]; // the general utilities of stdlib
extern const BuiltinEntry StringBuiltins[];  // strings and memory
extern const BuiltinEntry TimeBuiltins[];

// The data group keeps the copies of temporaries whose address pointer gave;
// building it sets the global variable _BigEndianMode to 0 in the context's
// own global scope.
GroupState* ConstructDataState(InterpContext* cx, GroupState* parentState);
void DestroyDataState(InterpContext* cx, GroupState* state);

// The system group keeps the modules DynamicLink loaded in the context and
// frees them, newest first, when the context ends.
GroupState* ConstructSystemState(InterpContext* cx, GroupState* parentState);
void DestroySystemState(InterpContext* cx, GroupState* state);

// The stream group keeps the context's stream table.
GroupState* ConstructStreamState(InterpContext* cx, GroupState* parentState);
void DestroyStreamState(InterpContext* cx, GroupState* state);

// The string group keeps the string strtok works on and where it goes on.
GroupState* ConstructStringState(InterpContext* cx, GroupState* parentState);
void DestroyStringState(InterpContext* cx, GroupState* state);

// The time group keeps the processor clock reading taken when it was built,
// from which clock counts.
GroupState* ConstructTimeState(InterpContext* cx, GroupState* parentState);
void DestroyTimeState(InterpContext* cx, GroupState* state);
