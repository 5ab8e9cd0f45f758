// Scopes: tables of named variables, searched from the innermost outwards.
#pragma once

#include <cstdint>

struct Value;

enum class ScopeEntryKind : uint8_t {
    Owned = 0, // the scope owns the name and the value (bound once by the entry)
    Alias = 1, // both belong to someone else; the scope never releases them
};

struct ScopeEntry {
    ScopeEntry* next;
    char* name;
    Value* value;
    ScopeEntryKind kind;
};

template <class Entry> struct NameIndex;

struct Scope {
    ScopeEntry* head = nullptr; // in creation order
    ScopeEntry* tail = nullptr; // the last entry, where the next one goes after
    Scope* parent = nullptr;    // searched after this one
    // The entries by name once there are more than a few (NameIndex.h):
    // binding a name costs the same with a hundred thousand globals as with
    // ten.
    NameIndex<ScopeEntry>* index = nullptr;
};

Scope* NewScope(Scope* parent);
// ClearScope, then frees the record.
void DestroyScope(Scope* scope);

// The value of the first entry with that name (letter case ignored) in the
// scope, then in each parent; null when there is none.
Value* FindVariable(const Scope* scope, const char* name);
// The same in this scope only.
Value* FindLocalVariable(const Scope* scope, const char* name);
// The entry FindVariable takes its value from, which tells whether the
// variable is borrowed (an Alias entry); null when there is none.
const ScopeEntry* FindVariableEntry(const Scope* scope, const char* name);

// Appends an Owned entry with a copy of the name and a new undefined value
// bound once; returns the value.
Value* AddVariable(Scope* scope, const char* name);
// Appends an Owned entry for a value the caller made; the scope binds and
// later releases it.
void AdoptVariable(Scope* scope, const char* name, Value* value);
// Appends an Alias entry.
void AddAlias(Scope* scope, Value* value, const char* name);

// Moves the Owned entries of `from` to the end of `to`, in their order, so
// that variables made in a scope that is going away live on in the one
// below; the Alias entries stay.
void MoveOwnedEntries(Scope* from, Scope* to);

// Releases the names and values of the Owned entries and frees every entry.
void ClearScope(Scope* scope);
