// Group records on a context, and the definitions that registration makes.
#include "core/api/BuiltinGroups.h"

#include "base/Text.h"
#include "core/api/Builtin.h"
#include "core/eval/InterpContext.h"
#include "core/frontend/DefineTable.h"

#include <cstdio>
#include <cstring>

namespace {

BuiltinGroup* NewGroup(const BuiltinGroup& shape, BuiltinGroup* next) {
    auto* group = new BuiltinGroup{shape};
    group->next = next;
    group->state = nullptr;
    return group;
}

} // namespace

void RegisterGroup(InterpContext* cx, const BuiltinEntry* table, GroupStateConstructor construct,
                   GroupStateDestructor destruct) {
    BuiltinGroup* group =
        NewGroup({nullptr, table, construct, destruct, nullptr}, cx->builtinGroups);
    cx->builtinGroups = group;
    // The record is in the list before its state exists, so a constructor
    // sees the groups registered so far and its own.
    if (construct)
        group->state = construct(cx, nullptr);
}

void StackBuiltinGroups(InterpContext* cx, InterpContext* parent) {
    cx->builtinGroups = nullptr;
    for (const BuiltinGroup* old = parent->builtinGroups; old; old = old->next) {
        BuiltinGroup* group = NewGroup(*old, cx->builtinGroups);
        cx->builtinGroups = group;
        if (group->construct)
            group->state = group->construct(cx, old->state);
    }
}

void ReleaseBuiltinGroups(InterpContext* cx) {
    // Each record leaves the list only after its destructor, so that a
    // destructor still finds the groups that are not released yet.
    while (BuiltinGroup* group = cx->builtinGroups) {
        // Each destructor starts clean: one that fails does not keep the
        // next from releasing what it holds.
        cx->runState = RunState::Normal;
        if (group->destruct)
            group->destruct(cx, group->state);
        cx->builtinGroups = group->next;
        delete group;
    }
}

const BuiltinEntry* FindBuiltinRow(const InterpContext* cx, const char* name,
                                   const BuiltinGroup** group) {
    for (const BuiltinGroup* candidate = cx->builtinGroups; candidate;
         candidate = candidate->next) {
        for (const BuiltinEntry* row = candidate->table; row->name; ++row) {
            if (EqualFolded(row->name, name)) {
                *group = candidate;
                return row;
            }
        }
    }
    return nullptr;
}

void DefineConstant(InterpContext* cx, const char* name, int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(number));
    DefineText(cx, name, text);
}

void DefineText(InterpContext* cx, const char* name, const char* text) {
    AddDefinition(cx->defines, name, std::strlen(name), text, std::strlen(text));
}
