// Script va_lists: eight bytes in a byte array that name a running call of a
// script function and the next of its arguments to hand out.
//
// Bytes 0-3 hold a token and bytes 4-7 the index, both little-endian. The
// token is random and means something only while it sits in the registry
// kept here, which ties it to one call (its context and its call serial).
// So a va_list whose bytes were altered, that outlived its call or that was
// ended with va_end names no live call and is refused with 5108; nothing in
// the bytes is ever used as an address. The index is only ever compared
// with the call's argument count (5109 beyond it).
#pragma once

#include "lib/FormatJob.h"

#include <cstdint>

struct InterpContext;
struct Value;

constexpr uint32_t VaListSize = 8;

// A decoded va_list: the call whose arguments it walks and its index.
struct VaCursor {
    InterpContext* call = nullptr;
    uint32_t index = 0;
};

// The nearest context above builtin call `cx` that runs a script function:
// the function whose arguments va_start and va_arg walk. Null when there is
// none.
InterpContext* CallingScriptContext(InterpContext* cx);

// Whether the value has a va_list's shape: a one-dimensional byte array
// holding elements 0 to 7 counted from its position.
bool HasVaListShape(Value* value);

// Makes `target` a byte array holding a new va_list on `call` at `index`,
// registered until va_end or the end of the call. Raises 1609 or 1610 when
// the target cannot become a byte array.
[[nodiscard]] bool StartVaList(InterpContext* cx, Value* target, InterpContext* call,
                               uint32_t index);

// Decodes a va_list whose call is still running (an ancestor of `cx`).
// Raises 5108 for anything else.
[[nodiscard]] bool ReadVaList(InterpContext* cx, Value* value, VaCursor* cursor);

// Writes a new index into a va_list already read.
void MoveVaList(Value* value, uint32_t index);

// Forgets the va_list's token, so that its bytes name no call any more.
void ForgetVaList(Value* value);

// Argument `index` (+ `offset`) of the cursor's call, borrowed from the
// call's list. Raises 5109 (as builtin messages are raised) when there is no
// such argument.
Value* VaArgument(InterpContext* cx, const VaCursor& cursor, int64_t offset);

// The values of a v-form of printf or scanf: the walked call's arguments
// from the va_list's index on, checked with CheckValue as each conversion
// asks. The va_list itself is not moved.
class VaListArguments final : public ArgumentSource {
public:
    explicit VaListArguments(const VaCursor& cursor) : cursor_(cursor) {}
    Value* NextArgument(InterpContext* cx, uint32_t index, FormatNeed need) override;

private:
    VaCursor cursor_;
};
