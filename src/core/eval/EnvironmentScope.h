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

#include "core/eval/Scope.h"

#include <cstddef>
#include <string>
#include <vector>

struct InterpContext;
struct Value;

struct EnvironmentScope {
    Scope variables; // without parent
    // Owned copies of the process environment's "name=text" entries, in its
    // order, ended by a null entry. For the process's own scope this is the
    // runtime's environment while the scope lives.
    std::vector<char*> entries;
    // The environment the process was started with, unchanged.
    std::vector<std::string> original;
    bool installed = false;
    char** previousRuntime = nullptr;
};

// Creates the process's environment scope from the process environment, or
// from the given null-terminated entries, and makes it the current one.
EnvironmentScope* CreateEnvironmentScope();
EnvironmentScope* CreateEnvironmentScope(const char* const* entries);
// Releases the variables and the entries; there is no current scope after.
void DestroyEnvironmentScope(EnvironmentScope* scope);
EnvironmentScope* CurrentEnvironmentScope();

// Writes every environment variable back into the entries: the entries of
// each variable the scripts named are replaced by its current value (none
// when it is undefined); entries of other names stay as they were.
void PublishEnvironment();

// The text of one entry's value: numbers in decimal, number arrays as
// {a,b,...}, strings unchanged, other bytes in single quotes with escapes,
// a null array as 0; empty when there is nothing to write.
std::string ValueToEnvironmentText(Value* value);

// Publishes, then writes a file of "SET" lines that removes the old value
// of every variable the scripts named and sets each defined one, for the
// command processor that started the program. 6002 when it cannot be
// opened.
bool WriteEnvironmentFile(InterpContext* cx, const char* fileName);

// The text of the entry "name=..." (letter case ignored), or null.
const char* EnvironmentEntryText(const char* name);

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
