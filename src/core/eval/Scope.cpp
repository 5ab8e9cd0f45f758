#include "core/eval/Scope.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/eval/Value.h"

namespace {

void Append(Scope* scope, char* name, Value* value, ScopeEntryKind kind) {
    auto* entry = new ScopeEntry{nullptr, name, value, kind};
    if (scope->tail)
        scope->tail->next = entry;
    else
        scope->head = entry;
    scope->tail = entry;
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
    for (const ScopeEntry* entry = scope->head; entry; entry = entry->next) {
        if (EqualFolded(entry->name, name))
            return entry->value;
    }
    return nullptr;
}

Value* FindVariable(const Scope* scope, const char* name) {
    for (; scope; scope = scope->parent) {
        if (Value* value = FindLocalVariable(scope, name))
            return value;
    }
    return nullptr;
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
    Append(scope, const_cast<char*>(name), value, ScopeEntryKind::Alias);
}

void ClearScope(Scope* scope) {
    ScopeEntry* entry = scope->head;
    scope->head = nullptr;
    scope->tail = nullptr;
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
