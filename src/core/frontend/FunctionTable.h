// Functions by name: script functions and lazily bound builtins share one
// table per run, newest first. A parent run's table is recorded, not searched.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

struct TokenNode;
struct InterpContext;
struct Value;
struct BuiltinEntry;
struct GroupState;

// The name under which the code outside functions of each compile is
// registered. Its leading colon is what marks it.
extern const char GlobalInitializationName[];

struct FunctionDef {
    char* name;
    uint8_t isScript;

    // Script functions.
    TokenNode* bodyOpen; // through it the definition owns its token list
    int32_t prepared;
    int32_t parameterCount;
    int32_t localNameCount;
    char** localNames;
    // Variables of a running call that a nested run lent to its code
    // (Interpret) and that names of this body were bound to then, each
    // once. The body holds a binding on each, so that the variable lives
    // as long as the names that refer to it, also after that call returned;
    // the holds go with the body.
    std::vector<Value*> heldVariables;

    // Builtins.
    const BuiltinEntry* entry;
    GroupState* groupState;

    // Calls running now. A definition replaced or removed is detached: its
    // body goes when no call runs it any more, its record (and name) stays
    // with the table as long as calls resolved to it (TOK_CALL_RESOLVED
    // nodes) may still find their way through it to the function that
    // replaced it. Whatever keeps a definition beyond the call that found
    // it either is such a node or holds it (HoldFunction).
    int32_t activeCalls;
    bool detached;
};

struct FunctionTable {
    using Entries = std::list<FunctionDef*>;
    Entries entries; // newest first
    // Entries by folded name, newest last: lookups and replacements cost the
    // same with twenty thousand functions as with two.
    std::unordered_map<std::string, std::vector<Entries::iterator>> byName;
    // Replaced or removed, kept while something may reach them; swept
    // when the list has grown by a share of the live tokens.
    std::vector<FunctionDef*> retired;
    size_t sweepAt = 0;
    FunctionTable* parent = nullptr;
    bool leftToExit = false; // see LeaveToProcessExit
};

FunctionTable* NewFunctionTable(FunctionTable* parent);
void DestroyFunctionTable(FunctionTable* table);
// For the table of a run after which the process ends: destroying it then
// leaves its definitions and token lists to the exit, which frees them at
// once instead of node by node. Not in a sanitizer build, where every block
// left over counts as a leak.
void LeaveToProcessExit(FunctionTable* table);

// A script definition owning the list that `bodyOpen` belongs to.
FunctionDef* NewScriptFunction(TokenNode* bodyOpen);

// Names the definition and adds it at the head of the context's table. Unless
// it is a ":Global Initialization:", an entry of the same name is removed
// first, so a later definition replaces an earlier one or a bound builtin.
FunctionDef* RegisterFunction(InterpContext* cx, FunctionDef* def, const char* name, bool isScript);

// The newest function of that name in the context's table; failing that, the
// first builtin row of that name in the context's groups, newest group
// first, bound now under the row's spelling and registered in the table.
// With `reportMissing`, 1403 when neither exists.
FunctionDef* FindFunction(InterpContext* cx, const char* name, bool reportMissing);

// Removes the newest entry of that name.
void RemoveFunction(FunctionTable* table, const char* name);

void FreeFunctionDef(FunctionDef* def);

// The body of a detached definition that no call runs any more.
void FreeDetachedBody(FunctionDef* def);

// A running call holds the definition so that replacing it mid-call is safe.
// Every call takes and drops a hold, so both are inline.
inline void HoldFunction(FunctionDef* def) { ++def->activeCalls; }
inline void ReleaseFunction(FunctionDef* def) {
    if (--def->activeCalls == 0 && def->detached)
        FreeDetachedBody(def);
}
