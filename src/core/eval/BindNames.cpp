#include "core/eval/BindNames.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/NameIndex.h"
#include "core/eval/Scope.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/TokenNode.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

// The parameter and local names of the function being bound, with an index
// by folded name (open addressing; each slot keeps the hash beside the name's
// number, so that a probe rarely touches a name): a function with ten
// thousand locals binds in linear time.
class LocalNames {
public:
    explicit LocalNames(FunctionDef* function) : function_(function) {
        for (int32_t i = 0; i < function->localNameCount; ++i)
            Place(function->localNames[i], i);
    }

    void Append(const char* name) {
        // Room for twice as many each time the count reaches a power of two.
        int32_t count = function_->localNameCount;
        if (count == 0 || (count >= 4 && (count & (count - 1)) == 0)) {
            size_t room = count == 0 ? 4 : size_t(count) * 2;
            function_->localNames =
                static_cast<char**>(ReallocateOrDie(function_->localNames, sizeof(char*) * room));
        }
        function_->localNames[count] = CopyText(name);
        function_->localNameCount = count + 1;
        Place(function_->localNames[count], count);
    }

    // The first name equal to `name` (letter case ignored), or -1.
    int32_t Find(const char* name) const {
        if (slots_.empty())
            return -1;
        uint32_t hash = FoldedNameHash(name);
        for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.number < 0)
                return -1;
            if (slot.hash == hash && SameFoldedName(function_->localNames[slot.number], name))
                return slot.number;
        }
    }

private:
    struct Slot {
        uint32_t hash;
        int32_t number; // -1: empty
    };

    void Place(const char* name, int32_t number) {
        if (2 * (used_ + 1) > slots_.size()) {
            std::vector<Slot> old(slots_.size() < 8 ? 16 : slots_.size() * 2, Slot{0, -1});
            old.swap(slots_);
            used_ = 0;
            for (const Slot& slot : old) {
                if (slot.number >= 0)
                    Insert(slot.hash, slot.number);
            }
        }
        if (Find(name) < 0)
            Insert(FoldedNameHash(name), number);
    }

    void Insert(uint32_t hash, int32_t number) {
        size_t at = hash & (slots_.size() - 1);
        while (slots_[at].number >= 0)
            at = (at + 1) & (slots_.size() - 1);
        slots_[at] = Slot{hash, number};
        ++used_;
    }

    FunctionDef* function_;
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// The borrowed variables the function holds (FunctionDef::heldVariables),
// with a set beside them so that a name used many times holds its variable
// once.
class HeldVariables {
public:
    explicit HeldVariables(FunctionDef* function)
        : function_(function),
          held_(function->heldVariables.begin(), function->heldVariables.end()) {}

    // False, with 8000 raised, when the variable has no room for one more
    // binding: as a call that would bind it once too often, the binding
    // fails rather than let the count run into the element flag.
    [[nodiscard]] bool Hold(InterpContext* cx, Value* variable) {
        if (held_.count(variable))
            return true;
        if (!RoomForBinding(variable))
            return RaiseError(cx, ErrorNumber::StackTooLow);
        AddBinding(variable);
        function_->heldVariables.push_back(variable);
        held_.insert(variable);
        return true;
    }

private:
    FunctionDef* function_;
    std::unordered_set<Value*> held_;
};

// The declaration runs from the call-open token that carries the function's
// name to its partner, just before the body; its names are the parameters.
// Once they are copied the declaration is no longer needed.
void TakeParameters(FunctionDef* function, LocalNames* names) {
    TokenNode* close = PrevSignificant(function->bodyOpen);
    if (!close || close->code != TOK_CALL_CLOSE || !close->partner)
        return;
    TokenNode* open = close->partner;
    int32_t parameters = 0;
    for (TokenNode* node = open->next; node && node != close; node = node->next) {
        if (node->code == TOK_NAME) {
            names->Append(node->operand.text);
            ++parameters;
        }
    }
    function->parameterCount = parameters;
    TokenNode* node = open;
    for (;;) {
        TokenNode* next = node->next;
        bool last = node == close;
        DeleteToken(node);
        if (last)
            break;
        node = next;
    }
}

void MakeLocal(TokenNode* node, int32_t slot) {
    FreeMemory(node->operand.text);
    node->code = TOK_LOCAL;
    node->operand.slot = slot;
}

void MakeValue(TokenNode* node, Value* value) {
    FreeMemory(node->operand.text);
    node->code = TOK_VALUE;
    node->operand.value = value;
}

[[nodiscard]] bool BindName(FunctionDef* function, LocalNames* names, HeldVariables* held,
                            InterpContext* cx, TokenNode* node, bool isGlobalInitialization) {
    const char* name = node->operand.text;
    if (!isGlobalInitialization) {
        int32_t index = names->Find(name);
        if (index >= 0) {
            MakeLocal(node, index < function->parameterCount ? -(index + 1)
                                                             : index - function->parameterCount);
            return true;
        }
    }
    if (!HasLowerLetter(name)) {
        Value* variable = BindEnvironmentVariable(cx, name);
        if (!variable)
            return false;
        MakeValue(node, variable);
        return true;
    }
    if (const ScopeEntry* global = FindVariableEntry(cx->globals, name)) {
        // A caller's local that a nested run lends its code is bound for
        // good like any global, so the body keeps it alive: the call that
        // owns it may return long before the body's last run.
        if (global->kind == ScopeEntryKind::Alias && !held->Hold(cx, global->value))
            return false;
        MakeValue(node, global->value);
    } else if (isGlobalInitialization) {
        MakeValue(node, AddVariable(cx->globals, name));
    } else {
        // Not a global now, so a local for good, even if such a global
        // appears later.
        names->Append(name);
        MakeLocal(node, function->localNameCount - 1 - function->parameterCount);
    }
    return true;
}

} // namespace

bool BindNames(FunctionDef* function, InterpContext* cx) {
    bool isGlobalInitialization = std::strcmp(function->name, GlobalInitializationName) == 0;
    LocalNames names(function);
    HeldVariables held(function);
    if (!isGlobalInitialization && function->parameterCount == 0 && function->localNameCount == 0)
        TakeParameters(function, &names);
    TokenNode* end = function->bodyOpen->partner;
    for (TokenNode* node = function->bodyOpen->next; node && node != end; node = node->next) {
        if (node->code == TOK_NAME &&
            !BindName(function, &names, &held, cx, node, isGlobalInitialization))
            return false;
    }
    function->prepared = 1;
    return true;
}
