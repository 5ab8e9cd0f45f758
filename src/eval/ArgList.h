// The evaluated arguments of one call, in order, each marked with whether
// the list owns its value (a copy or temporary) or borrows it (a variable
// passed by reference). After the call the returned value, if any, is pushed
// on top.
#pragma once

#include <cstdint>
#include <vector>

struct Value;
struct InterpContext;
struct FunctionDef;

struct ArgEntry {
    Value* value;
    bool owned;
};

struct ArgList {
    std::vector<ArgEntry> entries;
};

ArgList* NewArgList();
void PushArgument(ArgList* list, Value* value, bool owned);
// Argument `index` counted from 0; the list must hold it.
Value* ArgumentAt(const ArgList* list, uint32_t index);
// Releases every owned value (arguments and result) and the list.
void FreeArgList(ArgList* list);
