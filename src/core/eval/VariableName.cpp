// The search behind 1607: which variable holds an undefined handle.
#include "core/eval/VariableName.h"

#include "core/eval/EnvironmentScope.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Scope.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"

#include <cstring>

namespace {

// Whether `candidate`, or a member of it at any depth, is `wanted`; `path`
// holds the candidate's name (`used` characters) and is extended with
// ".member" on the way down.
bool Holds(Value* candidate, const Value* wanted, char* path, size_t used, size_t size) {
    // Handles are compared by address, so another variable with an equal value does not match.
    if (candidate == wanted)
        return true;
    // Only structures are entered; elements of arrays are not searched. Each level adds at least
    // the dot to the path, so the size limit also ends the recursion if a structure contains
    // itself.
    if (!IsStructureScalar(candidate))
        return false;
    for (Member* member = NextMember(candidate, nullptr); member;
         member = NextMember(candidate, member)) {
        size_t length = std::strlen(member->name);
        // Counts the dot, the name and the terminator: with size 100 and used 90, a name of 8
        // characters fits and one of 9 does not.
        if (used + 1 + length + 1 > size)
            continue; // a longer path does not fit the name buffer
        path[used] = '.';
        std::memcpy(path + used + 1, member->name, length + 1);
        if (Holds(member->value, wanted, path, used + 1 + length, size))
            return true;
    }
    // Drops what the members tried have appended, so the path is the candidate's own name again.
    path[used] = '\0';
    return false;
}

bool HoldsNamed(Value* candidate, const char* name, const Value* wanted, char* path, size_t size) {
    size_t length = std::strlen(name);
    if (!candidate || length + 1 > size)
        return false;
    std::memcpy(path, name, length + 1);
    return Holds(candidate, wanted, path, length, size);
}

bool InScope(const Scope* scope, const Value* wanted, char* path, size_t size) {
    for (const ScopeEntry* entry = scope->head; entry; entry = entry->next) {
        if (HoldsNamed(entry->value, entry->name, wanted, path, size))
            return true;
    }
    return false;
}

// The context of the innermost running script function: builtin calls are
// stepped over, a run context ends the walk.
const InterpContext* ScriptCall(const InterpContext* cx) {
    while (cx && cx->function && !cx->function->isScript)
        cx = cx->parent;
    return cx && cx->function ? cx : nullptr;
}

bool InLocals(const InterpContext* call, const Value* wanted, char* path, size_t size) {
    const FunctionDef* function = call->function;
    const LocalSlots* locals = call->locals;
    if (!locals || std::strcmp(function->name, GlobalInitializationName) == 0)
        return false;
    // The number of arguments passed can differ from the number of parameters, so both counts
    // bound the search.
    for (int32_t i = 0; i < function->parameterCount; ++i) {
        if (uint32_t(i) < locals->argumentCount &&
            HoldsNamed(locals->arguments[i], function->localNames[i], wanted, path, size))
            return true;
    }
    for (uint32_t slot = 0; slot < locals->slotCount; ++slot) {
        // localNames lists the parameters first and then the slots: with 2 parameters, slot 0 has
        // the name at index 2.
        int64_t nameIndex = int64_t(function->parameterCount) + slot;
        if (nameIndex < function->localNameCount &&
            HoldsNamed(locals->slots[slot], function->localNames[nameIndex], wanted, path, size))
            return true;
    }
    return false;
}

} // namespace

// The innermost script call goes first, so a local's name wins over a global that holds the same
// handle. After false the buffer may still hold the last name tried, so read it only after true.
bool FindVariableName(InterpContext* cx, const Value* value, char* name, size_t size) {
    if (const InterpContext* call = ScriptCall(cx); call && InLocals(call, value, name, size))
        return true;
    for (const Scope* scope = cx->globals; scope; scope = scope->parent) {
        if (InScope(scope, value, name, size))
            return true;
    }
    EnvironmentScope* environment = CurrentEnvironmentScope();
    return environment && InScope(&environment->variables, value, name, size);
}

// A holder whose path needs more than 99 characters is not found, so its value is reported without
// a name.
bool ReportUndefined(InterpContext* cx, const Value* value) {
    char name[VariableNameSize];
    if (FindVariableName(cx, value, name))
        return RaiseError(cx, ErrorNumber::VariableUndefined, name);
    return RaiseError(cx, ErrorNumber::NoValue);
}
