// The builtin groups of a context: the fresh set of groups of a run that owns them, and the end of
// that set.
#pragma once

struct InterpContext;
struct BuiltinEntry;
struct BuiltinGroup;

// Gives `cx` its own group records: one per group of the parent's list, each
// with a state built by the group's constructor from the parent's state. The
// parent's list is walked from its head and each record pushed at the head of
// the new list, so the new list holds the groups in the reverse order.
void StackBuiltinGroups(InterpContext* cx, InterpContext* parent);

// Runs each group's destructor with its state, newest group first and with
// the run state Normal, then frees the records. The caller puts the run's
// own run state back.
void ReleaseBuiltinGroups(InterpContext* cx);

// The first row called `name` (letter case ignored) in the context's groups,
// walking the groups in list order and each table from its first row; the
// row's group in `*group`. Null when no group has the name.
const BuiltinEntry* FindBuiltinRow(const InterpContext* cx, const char* name,
                                   const BuiltinGroup** group);
