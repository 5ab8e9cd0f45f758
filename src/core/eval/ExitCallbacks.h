// Callbacks run when the context that owns the list ends (atexit).
#pragma once

#include <utility>
#include <vector>

struct InterpContext;

using ExitCallback = void (*)(InterpContext* cx, void* datum);

// What an entry that will not run does with its datum.
using ExitDiscard = void (*)(void* datum);

struct ExitCallbackEntry {
    ExitCallbackEntry* next;
    ExitCallback callback;
    void* datum; // not owned (for atexit: the FunctionDef to call)
    ExitDiscard discard;
};

struct ExitCallbackList {
    ExitCallbackEntry* head = nullptr;  // newest first
    ExitCallbackList* parent = nullptr; // kept, never run from here
    bool running = false;
    // The callbacks with their data run so far while the list runs.
    std::vector<std::pair<ExitCallback, void*>> ran;
};

ExitCallbackList* NewExitCallbackList(ExitCallbackList* parent);
// False (nothing added) while the list runs, for a callback and datum that
// have run already: an exit function that registers itself again runs once.
bool AddExitCallback(ExitCallbackList* list, ExitCallback callback, void* datum,
                     ExitDiscard discard = nullptr);
// Runs every callback with the context, newest first, taking each off the
// list before it runs; one registered while the list runs runs too. A break
// or a quit taken meanwhile ends the running: the rest are discarded.
void RunExitCallbacks(ExitCallbackList* list, InterpContext* cx);
// Frees the list and the entries that did not run (discarding their data).
void DestroyExitCallbackList(ExitCallbackList* list);
