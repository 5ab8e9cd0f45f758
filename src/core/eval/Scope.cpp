/*
 * Keeps a scope's variables in a linked list in creation order and, for long lists, an index by
 * name beside it. A new entry goes to the tail and is reported to the index; when entries are
 * moved out, the index is built anew from what remains. Lookups ask the index if there is one and
 * walk the list otherwise, and FindVariable then goes on to the parents. An entry's kind decides
 * whether clearing the scope releases its name and value.
 */
#include "core/eval/Scope.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/eval/NameIndex.h"
#include "core/eval/Value.h"

namespace {

// The name pointer is stored as given: AdoptVariable passes a copy for the entry to own, AddAlias
// the caller's own text.
void Append(Scope* scope, char* name, Value* value, ScopeEntryKind kind) {
    auto* entry = new ScopeEntry{nullptr, name, value, kind};
    if (scope->tail)
        scope->tail->next = entry;
    else
        scope->head = entry;
    scope->tail = entry;
    IndexAppended(&scope->index, scope->head, entry);
}

void DropIndex(Scope* scope) {
    if (scope->index)
        FreeMemory(scope->index);
    scope->index = nullptr;
}

// After entries went: an index of what is left, if it is long enough.
void Reindex(Scope* scope) {
    DropIndex(scope);
    uint32_t count = 0;
    for (ScopeEntry* entry = scope->head; entry && count < IndexedFrom; entry = entry->next)
        ++count;
    if (count >= IndexedFrom)
        scope->index = NameIndex<ScopeEntry>::Build(scope->head);
}

const ScopeEntry* FindLocalEntry(const Scope* scope, const char* name) {
    if (scope->index)
        return scope->index->Find(name);
    for (const ScopeEntry* entry = scope->head; entry; entry = entry->next) {
        if (EqualFolded(entry->name, name))
            return entry;
    }
    return nullptr;
}

} // namespace

Scope* NewScope(Scope* parent) {
    auto* scope = new Scope;
    scope->parent = parent;
    return scope;
}

void DestroyScope(Scope* scope) {
    ClearScope(scope);
    delete scope;
}

Value* FindLocalVariable(const Scope* scope, const char* name) {
    const ScopeEntry* entry = FindLocalEntry(scope, name);
    return entry ? entry->value : nullptr;
}

const ScopeEntry* FindVariableEntry(const Scope* scope, const char* name) {
    for (; scope; scope = scope->parent) {
        const ScopeEntry* entry = FindLocalEntry(scope, name);
        // An entry without a value does not hide a variable of that name in a parent.
        if (entry && entry->value)
            return entry;
    }
    return nullptr;
}

Value* FindVariable(const Scope* scope, const char* name) {
    const ScopeEntry* entry = FindVariableEntry(scope, name);
    return entry ? entry->value : nullptr;
}

Value* AddVariable(Scope* scope, const char* name) {
    Value* value = NewValue(TypeUndefined, 0);
    AdoptVariable(scope, name, value);
    return value;
}

void AdoptVariable(Scope* scope, const char* name, Value* value) {
    AddBinding(value);
    Append(scope, CopyText(name), value, ScopeEntryKind::Owned);
}

void AddAlias(Scope* scope, Value* value, const char* name) {
    // The name is not copied, so it has to outlive the entry.
    Append(scope, const_cast<char*>(name), value, ScopeEntryKind::Alias);
}

void MoveOwnedEntries(Scope* from, Scope* to) {
    // `link` is the pointer that leads to the current entry, so the head unlinks like any other.
    // From Owned a, Alias b, Owned c, `to` gains a and c and `from` keeps b.
    ScopeEntry** link = &from->head;
    bool moved = false;
    while (ScopeEntry* entry = *link) {
        if (entry->kind != ScopeEntryKind::Owned) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        entry->next = nullptr;
        if (to->tail)
            to->tail->next = entry;
        else
            to->head = entry;
        to->tail = entry;
        IndexAppended(&to->index, to->head, entry);
        moved = true;
    }
    // The old tail may have moved, so the last remaining entry is looked up again.
    from->tail = nullptr;
    for (ScopeEntry* entry = from->head; entry; entry = entry->next)
        from->tail = entry;
    if (moved)
        Reindex(from);
}

void ClearScope(Scope* scope) {
    ScopeEntry* entry = scope->head;
    // Emptied before the values are released, so that the scope does not lead to freed entries
    // meanwhile.
    scope->head = nullptr;
    scope->tail = nullptr;
    DropIndex(scope);
    while (entry) {
        ScopeEntry* next = entry->next;
        if (entry->kind == ScopeEntryKind::Owned) {
            ReleaseValue(entry->value);
            FreeMemory(entry->name);
        }
        delete entry;
        entry = next;
    }
}
