// Naming a value for messages: the variable (or member path) that holds a
// handle, searched the way 1607 reports it.
#pragma once

#include <cstddef>

struct InterpContext;
struct Value;

// Paths longer than this (terminator included) are not found by the search
// behind 1607; the argument checks of the builtins use a shorter buffer.
constexpr size_t VariableNameSize = 100;

// Looks for the variable that holds `value`: the parameters and locals of
// the innermost running script function (not ":Global Initialization:"),
// then the globals, then the environment variables; members of structure
// variables are searched too and named as a.b paths. Writes the name into
// `name` (`size` bytes; a path that does not fit is no match) and returns
// whether one was found.
bool FindVariableName(InterpContext* cx, const Value* value, char* name,
                      size_t size = VariableNameSize);

// Raises 1607 with the variable's name, or 1608 when none holds the value.
bool ReportUndefined(InterpContext* cx, const Value* value);
