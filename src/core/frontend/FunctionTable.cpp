#include "core/frontend/FunctionTable.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/api/Builtin.h"
#include "core/api/BuiltinGroups.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "core/frontend/TokenNode.h"

#include <unordered_set>

const char GlobalInitializationName[] = ":Global Initialization:";

namespace {

std::string FoldedKey(const char* name) {
    std::string key = name;
    for (char& c : key)
        c = FoldCase(c);
    return key;
}

// The tokens and local names of a definition; the record and its name stay.
void FreeFunctionBody(FunctionDef* def) {
    if (def->isScript && def->bodyOpen)
        DeleteTokenList(def->bodyOpen);
    def->bodyOpen = nullptr;
    // After the tokens, which leave a variable alone while it is bound. The
    // last binding of a variable whose owner let go of it frees it.
    for (Value* variable : def->heldVariables) {
        DropBinding(variable);
        if (variable->Bindings() == 0)
            ReleaseValue(variable);
    }
    def->heldVariables.clear();
    def->heldVariables.shrink_to_fit();
    for (int32_t i = 0; i < def->localNameCount; ++i)
        FreeMemory(def->localNames[i]);
    FreeMemory(def->localNames);
    def->localNames = nullptr;
    def->localNameCount = 0;
}

// Frees the retired records that no running call holds and no resolved
// call names. The walk covers every live token, so it runs only once the
// list has grown by a share of them: each retirement pays a bounded part of
// it, and what is kept stays in proportion to the code alive.
void SweepRetired(FunctionTable* table) {
    std::unordered_set<FunctionDef*> named;
    VisitResolvedCalls(
        [](FunctionDef* function, void* datum) {
            static_cast<std::unordered_set<FunctionDef*>*>(datum)->insert(function);
        },
        &named);
    size_t kept = 0;
    for (FunctionDef* def : table->retired) {
        if (def->activeCalls > 0 || named.count(def))
            table->retired[kept++] = def;
        else
            FreeFunctionDef(def);
    }
    table->retired.resize(kept);
    size_t share = size_t(LiveTokenCount()) / 16;
    table->sweepAt = kept + (share > 64 ? share : 64);
}

// Detaches a replaced or removed definition; its body goes now unless a
// call is running it.
void Discard(FunctionTable* table, FunctionDef* def) {
    def->detached = true;
    table->retired.push_back(def);
    if (def->activeCalls == 0)
        FreeFunctionBody(def);
    if (table->retired.size() >= table->sweepAt)
        SweepRetired(table);
}

// Takes the newest entry of the name out of the table.
bool DropNewest(FunctionTable* table, const std::string& key) {
    auto found = table->byName.find(key);
    if (found == table->byName.end())
        return false;
    FunctionTable::Entries::iterator entry = found->second.back();
    found->second.pop_back();
    if (found->second.empty())
        table->byName.erase(found);
    FunctionDef* def = *entry;
    table->entries.erase(entry);
    Discard(table, def);
    return true;
}

} // namespace

FunctionTable* NewFunctionTable(FunctionTable* parent) {
    auto* table = new FunctionTable;
    table->parent = parent;
    return table;
}

void LeaveToProcessExit(FunctionTable* table) {
#if defined(__SANITIZE_ADDRESS__)
    (void)table;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    (void)table;
#else
    table->leftToExit = true;
#endif
#else
    table->leftToExit = true;
#endif
}

void DestroyFunctionTable(FunctionTable* table) {
    if (table->leftToExit)
        return;
    // Nothing runs any more when a table goes with its context.
    for (FunctionDef* def : table->entries)
        FreeFunctionDef(def);
    for (FunctionDef* def : table->retired)
        FreeFunctionDef(def);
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
    std::string key = FoldedKey(name);
    if (!(isScript && name[0] == ':'))
        DropNewest(table, key);
    table->entries.push_front(def);
    table->byName[key].push_back(table->entries.begin());
    return def;
}

FunctionDef* FindFunction(InterpContext* cx, const char* name, bool reportMissing) {
    auto found = cx->functions->byName.find(FoldedKey(name));
    if (found != cx->functions->byName.end())
        return *found->second.back();
    // A builtin is bound on its first lookup in this table, with the state
    // its group has in this context; later lookups find it above.
    const BuiltinGroup* group = nullptr;
    if (const BuiltinEntry* row = FindBuiltinRow(cx, name, &group)) {
        auto* def = new FunctionDef{};
        def->entry = row;
        def->groupState = group->state;
        return RegisterFunction(cx, def, row->name, false);
    }
    if (reportMissing)
        RaiseIfNormal(cx, ErrorNumber::FunctionNotFound, name);
    return nullptr;
}

void RemoveFunction(FunctionTable* table, const char* name) { DropNewest(table, FoldedKey(name)); }

void FreeFunctionDef(FunctionDef* def) {
    FreeFunctionBody(def);
    FreeMemory(def->name);
    delete def;
}

void FreeDetachedBody(FunctionDef* def) { FreeFunctionBody(def); }
