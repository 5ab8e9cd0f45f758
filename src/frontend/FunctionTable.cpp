/*
 * Keeps function definitions in a singly linked table, newest entry first, and finds them by name
 * in any letter case. An entry and its definition have separate lifetimes: dropping an entry
 * deletes it at once, while a definition with calls still running is only marked detached.
 * HoldFunction and ReleaseFunction bracket a call, and the last release frees a detached
 * definition.
 */
#include "frontend/FunctionTable.h"

#include "eval/Errors.h"
#include "eval/InterpContext.h"
#include "eval/Memory.h"
#include "frontend/Text.h"
#include "frontend/TokenNode.h"

const char GlobalInitializationName[] = ":Global Initialization:";

namespace {

// Takes the entry out of the table; the definition is freed now unless a
// call is running it.
void DropEntry(FunctionTable::Entry** link) {
    FunctionTable::Entry* entry = *link;
    *link = entry->next;
    FunctionDef* def = entry->def;
    delete entry;
    if (def->activeCalls > 0)
        def->detached = true;
    else
        FreeFunctionDef(def);
}

// Returns the address of the pointer that leads to the entry, so DropEntry can unlink the head and
// later entries alike.
FunctionTable::Entry** FindLink(FunctionTable* table, const char* name) {
    for (FunctionTable::Entry** link = &table->head; *link; link = &(*link)->next) {
        if (EqualFolded((*link)->def->name, name))
            return link;
    }
    return nullptr;
}

} // namespace

FunctionTable* NewFunctionTable(FunctionTable* parent) {
    auto* table = new FunctionTable;
    table->parent = parent;
    return table;
}

void DestroyFunctionTable(FunctionTable* table) {
    while (table->head)
        DropEntry(&table->head);
    delete table;
}

FunctionDef* NewScriptFunction(TokenNode* bodyOpen) {
    auto* def = new FunctionDef{};
    def->isScript = 1;
    def->bodyOpen = bodyOpen;
    return def;
}

FunctionDef* RegisterFunction(InterpContext* cx, FunctionDef* def, const char* name,
                              bool isScript) {
    def->name = CopyText(name);
    def->isScript = isScript ? 1 : 0;
    FunctionTable* table = cx->functions;
    // Script names that begin with a colon, such as the global initialization name, skip the
    // replacement: several entries may share one, and a lookup finds the newest.
    if (!(isScript && name[0] == ':')) {
        if (FunctionTable::Entry** link = FindLink(table, name))
            DropEntry(link);
    }
    table->head = new FunctionTable::Entry{table->head, def};
    return def;
}

FunctionDef* FindFunction(InterpContext* cx, const char* name, bool reportMissing) {
    if (FunctionTable::Entry** link = FindLink(cx->functions, name))
        return (*link)->def;
    if (reportMissing)
        RaiseIfNormal(cx, ErrorNumber::FunctionNotFound, name);
    return nullptr;
}

void RemoveFunction(FunctionTable* table, const char* name) {
    if (FunctionTable::Entry** link = FindLink(table, name))
        DropEntry(link);
}

void FreeFunctionDef(FunctionDef* def) {
    if (def->isScript && def->bodyOpen)
        DeleteTokenList(def->bodyOpen);
    for (int32_t i = 0; i < def->localNameCount; ++i)
        FreeMemory(def->localNames[i]);
    FreeMemory(def->localNames);
    FreeMemory(def->name);
    delete def;
}

void HoldFunction(FunctionDef* def) { ++def->activeCalls; }

// Must match one HoldFunction. If the entry is dropped while two calls run, the count goes 2, 1, 0
// and the second release frees def, so the caller must not touch it afterwards.
void ReleaseFunction(FunctionDef* def) {
    if (--def->activeCalls == 0 && def->detached)
        FreeFunctionDef(def);
}
