// Callbacks run when the context that owns the list ends (atexit).
#pragma once

struct InterpContext;

using ExitCallback = void (*)(InterpContext* cx, void* datum);

struct ExitCallbackEntry {
    ExitCallbackEntry* next;
    ExitCallback callback;
    void* datum; // not owned (for atexit: the FunctionDef to call)
};

struct ExitCallbackList {
    ExitCallbackEntry* head = nullptr;  // newest first
    ExitCallbackList* parent = nullptr; // kept, never run from here
};

ExitCallbackList* NewExitCallbackList(ExitCallbackList* parent);
void AddExitCallback(ExitCallbackList* list, ExitCallback callback, void* datum);
// Runs every callback with the context, newest first, taking each off the
// list before it runs; one registered while the list runs runs too.
void RunExitCallbacks(ExitCallbackList* list, InterpContext* cx);
// Frees the list and the entries that did not run.
void DestroyExitCallbackList(ExitCallbackList* list);
