/*
 * Fills the result slot where SetResult cannot do so inline; a held result is released first
 * unless it is a Reference, which the slot does not own.
 */
#include "core/eval/Result.h"

bool StoreResult(InterpContext* cx, Value* value, ResultKind kind) {
    if (cx->result && cx->resultKind != ResultKind::Reference)
        ReleaseValue(cx->result); // a second return replaces the first
    cx->result = nullptr;
    if (kind == ResultKind::Copy) {
        Value* copy = CopyOfNumber(value);
        if (!copy) {
            copy = NewValue(TypeUndefined, 0);
            // An undefined value gives an undefined copy and still succeeds.
            if (IsDefined(value, nullptr) && !Assign(copy, cx, value)) {
                ReleaseValue(copy);
                return false;
            }
        }
        value = copy;
        kind = ResultKind::New;
    }
    cx->result = value;
    cx->resultKind = kind;
    return true;
}
