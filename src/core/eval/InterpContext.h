// Interpreter contexts: one per run (the top run, each nested run) and one per
// call of a script function or builtin. A context either owns a fresh layer of
// each per-run table, stacked on its parent's, or shares the parent's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class HostScreen;
struct DefineTable;
struct Scope;
struct FunctionTable;
struct FunctionDef;
struct BuiltinGroup;
struct ExitCallbackList;
struct ArgList;
struct LocalSlots;
struct GroupState;
struct TokenNode;
struct Value;

enum class RunState : int16_t { Normal = 0, Error = 1, Exit = 2 };

enum OwnMask : uint8_t {
    OwnDefines = 1,
    OwnGlobals = 2,
    OwnFunctions = 4,
    OwnBuiltinGroups = 8,
    OwnExitCallbacks = 16,
    OwnAll = 31,
};

enum class ResultKind : int32_t { New = 0, Copy = 1, Reference = 2 };

struct InterpContext {
    // Copied from the parent when a context is created.
    DefineTable* defines;
    Scope* globals;
    FunctionTable* functions;
    BuiltinGroup* builtinGroups;
    ExitCallbackList* exitCallbacks;
    TokenNode* errorToken; // the token being executed: where positions come from
    const char* errorFile; // set while compiling, before any token exists
    uint32_t errorLine;
    HostScreen* screen;

    // Start empty. A call context is not cleared first: StartCallContext
    // (Call.cpp) sets each of these, so a field added here is set there too.
    InterpContext* parent;
    InterpContext* child;
    uint8_t ownMask;
    ResultKind resultKind;
    ArgList* args;
    uint32_t argCount;
    FunctionDef* function;
    Value* result;
    LocalSlots* locals;
    RunState runState;
    int32_t exitCode; // read only in the Exit state, which RequestExit sets with it
    GroupState* groupState;
    // Calls made by CallFunction: a number no other call of the process
    // has, so a record of a call can tell it from a later call whose
    // context happens to sit at the same address (va_lists keep such a
    // record). 0 for other contexts.
    uint64_t callSerial;
};

// The first nine fields, which every context takes from the one it is made
// under (a run context and a call context alike).
// They lead the record, so every call copies them as one block.
inline void InheritFromParent(InterpContext* cx, const InterpContext* parent) {
    static_assert(std::is_trivially_copyable_v<InterpContext>);
    std::memcpy(static_cast<void*>(cx), parent, offsetof(InterpContext, parent));
}

// The top context of the process: owns every table (new, without parents),
// predefines the host's constant, then registers the builtin groups with the
// language's constants.
InterpContext* CreateTopContext(HostScreen* screen);

// A context under `parent`: the tables are the parent's, except that every
// table named in `ownMask` is a new layer stacked on the parent's. The
// parent's child link is set to it.
InterpContext* CreateChildContext(InterpContext* parent, FunctionDef* function, ArgList* args,
                                  uint32_t argCount, uint8_t ownMask);

// Ends a context: runs its exit callbacks and releases its builtin groups
// (each with the run state Normal, the previous state put back afterwards),
// then frees the function table, the global scope and the definitions it
// owns, in that order; releases local slots still held and unlinks it from
// its parent. The record stays, owning nothing, for the caller to read.
void EndContext(InterpContext* cx);
// EndContext, then frees the record.
void DestroyContext(InterpContext* cx);

// Follows child links to the context that is running now.
InterpContext* InnermostContext(InterpContext* cx);

// Normal -> Exit with the code; nothing when an error or exit is pending.
void RequestExit(InterpContext* cx, int32_t code);
