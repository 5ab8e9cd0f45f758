// Builtins: rows of constant tables, registered in groups on each context,
// found by name on first use, counted, and given a small interface to their
// arguments and result.
//
// A handler takes the call's context, fetches its arguments with Arg /
// CheckedArg, computes, and hands back its result with ReturnInt,
// ReturnFloat or ReturnValue; after raising an error it returns at once.
#pragma once

#include "core/eval/ArgList.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"

#include <cstdint>

struct Value;
struct FunctionDef;
struct GroupState; // each group's own state, opaque here

using BuiltinHandler = int (*)(InterpContext* cx);

struct BuiltinEntry {
    const char* name; // null ends a table
    BuiltinHandler handler;
    uint8_t minimum;
    uint8_t maximum; // NoUpperBound: any number
    // Bit i: the handler only reads the text or number of argument i while
    // it runs and keeps no handle on it, nor hands one back. A literal
    // string passed there needs no copy of its own (see PassArgumentEntry).
    uint8_t reads = 0;
};

constexpr uint8_t NoUpperBound = 255;
// The `reads` bits of the first and second arguments.
constexpr uint8_t ReadsFirst = 1;
constexpr uint8_t ReadsSecond = 2;

using GroupStateConstructor = GroupState* (*)(InterpContext* cx, GroupState* parentState);
using GroupStateDestructor = void (*)(InterpContext* cx, GroupState* state);

struct BuiltinGroup {
    BuiltinGroup* next; // the group registered before this one
    const BuiltinEntry* table;
    GroupStateConstructor construct;
    GroupStateDestructor destruct;
    GroupState* state;
};

// What CheckedArg and CheckValue accept.
enum class ArgCheck { Whole, Numeric, Long, String, Bytes, Array, Struct };

// --- The handler interface ----------------------------------------------------

uint32_t ArgCount(InterpContext* cx);
// Argument `index` (from 0); 1404 and null when it was not passed.
Value* Arg(InterpContext* cx, uint32_t index);
// Arg, then the check; 5002 and null when it fails.
Value* CheckedArgInFull(InterpContext* cx, uint32_t index, ArgCheck check);
// What most calls pass, told from the handle alone: a number for Numeric,
// and for String a whole one-dimensional byte array that has storage and is
// marked already, so that checking and marking would change nothing.
inline bool PassesAtOnce(const Value* value, ArgCheck check) {
    const DataBlock* block = value->block;
    if (check == ArgCheck::Numeric)
        return DimensionsLeft(value) == 0 && IsNumericType(block->type);
    if (check == ArgCheck::String)
        return !value->IsElement() && block->dimensions == 1 && block->type == TypeByte &&
               block->isString && block->length != 0 && block->storage.elements;
    return false;
}
inline Value* CheckedArg(InterpContext* cx, uint32_t index, ArgCheck check) {
    if (index < cx->argCount) {
        Value* value = ArgumentAt(cx->args, index);
        if (PassesAtOnce(value, check))
            return value;
    }
    return CheckedArgInFull(cx, index, check);
}
// The check on a value that is not itself an argument (no parameter number
// in the message).
bool CheckValue(InterpContext* cx, Value* value, ArgCheck check);
// The text of a String argument (zero-terminated from its position), or
// null after raising.
const char* StringArg(InterpContext* cx, uint32_t index);
// A Numeric argument read as a 32-bit integer; false after raising.
bool IntegerArg(InterpContext* cx, uint32_t index, int32_t* number);
// The truth of argument `index`; false after raising.
bool ArgTruth(InterpContext* cx, uint32_t index, bool* truth);
void ReturnValue(InterpContext* cx, Value* value, ResultKind kind);
void ReturnInt(InterpContext* cx, int32_t number);
void ReturnFloat(InterpContext* cx, double number);
GroupState* GroupStateOf(InterpContext* cx);

// --- Registration -----------------------------------------------------------

// Pushes a group at the head of the context's list and builds its state at
// once (no parent state). Either function may be null.
void RegisterGroup(InterpContext* cx, const BuiltinEntry* table, GroupStateConstructor construct,
                   GroupStateDestructor destruct);
// A definition in the context's table whose text is the number in decimal.
void DefineConstant(InterpContext* cx, const char* name, int32_t number);
// A definition with the given replacement text.
void DefineText(InterpContext* cx, const char* name, const char* text);

// --- Calling ----------------------------------------------------------------

// The argument count check (5001), then the handler, in the call's context.
void CallBuiltin(FunctionDef* def, InterpContext* cx);
