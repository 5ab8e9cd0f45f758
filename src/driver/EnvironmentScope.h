// The environment scope: the one process-wide home of the variables whose
// names have no lower-case letter, read from the process environment the
// first time a script names them.
//
// An entry NAME=text, NAME.member...=text or NAME[index]...=text belongs to
// the variable NAME, so structures and arrays span several entries
// (POINT.X=1, POINT.Y=2; LIST[0]=4, LIST[1]=5). The text after "=" is a
// literal when the whole of it reads as one (5, 1.5, "quoted", {1,2}), and a
// string holding the text unchanged otherwise (C:\TOOLS).
#pragma once

#include "eval/Scope.h"

#include <cstddef>
#include <vector>

struct InterpContext;
struct Value;

struct EnvironmentScope {
    Scope variables; // without parent
    // Owned copies of the process environment's "name=text" entries, in its
    // order, ended by a null entry.
    std::vector<char*> entries;
};

// Creates the process's environment scope from the process environment, or
// from the given null-terminated entries, and makes it the current one.
EnvironmentScope* CreateEnvironmentScope();
EnvironmentScope* CreateEnvironmentScope(const char* const* entries);
// Releases the variables and the entries; there is no current scope after.
void DestroyEnvironmentScope(EnvironmentScope* scope);
EnvironmentScope* CurrentEnvironmentScope();

// Whether `entry` belongs to the variable `name`: it starts with the name
// (letter case ignored) followed by "=", "." or "[".
bool EntryBelongsTo(const char* entry, const char* name, size_t nameLength);

// The variable of that name: found in the current scope, or created there
// and set from every entry that belongs to it, in their order. Raises 6090
// with the whole entry when one cannot be read; the variable is then not
// kept, and the result is null.
Value* BindEnvironmentVariable(InterpContext* cx, const char* name);

// Applies the rest of one entry after the variable's name (".member...",
// "[index]...", "=text") to the variable. False, with nothing raised, when
// the text cannot be read or the variable cannot take its shape.
[[nodiscard]] bool ApplyEnvironmentText(Value* variable, InterpContext* cx, const char* text);
