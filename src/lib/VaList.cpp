// Script va_lists and the registry that ties their tokens to running calls.
#include "lib/VaList.h"

#include "core/api/Builtin.h"
#include "core/eval/ArgList.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"

#include <chrono>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

// One va_start that has not been ended: its token and the call it walks.
// The context pointer is only compared, never followed, until the call
// serial confirms that the call is still the one that started the list.
struct LiveList {
    uint32_t token;
    InterpContext* call;
    uint64_t serial;
};

std::vector<LiveList>& Registry() {
    static std::vector<LiveList> registry;
    return registry;
}

// splitmix64 over a seed taken once from the system's entropy and the
// clock: tokens need to be hard to guess, not reproducible.
uint32_t RandomToken() {
    static uint64_t state = [] {
        uint64_t seed =
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::random_device device;
        seed ^= (uint64_t(device()) << 32) ^ device();
        return seed;
    }();
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

// Whether `entry`'s call is `cx` or one of its ancestors, that is, still
// running: every live call lies on the chain above the innermost context.
bool IsRunning(InterpContext* cx, const LiveList& entry) {
    for (InterpContext* at = cx; at; at = at->parent) {
        if (at == entry.call)
            return at->callSerial == entry.serial;
    }
    return false;
}

// Drops the entries of calls that have ended, so the registry holds no
// more than one entry per va_start of a running call.
void ForgetEndedCalls(InterpContext* cx) {
    std::unordered_set<const InterpContext*> running;
    for (InterpContext* at = cx; at; at = at->parent)
        running.insert(at);
    std::vector<LiveList>& registry = Registry();
    std::erase_if(registry, [&](const LiveList& entry) {
        return !running.count(entry.call) || entry.call->callSerial != entry.serial;
    });
}

bool TokenInUse(uint32_t token) {
    for (const LiveList& entry : Registry()) {
        if (entry.token == token)
            return true;
    }
    return false;
}

uint32_t ReadWord(Value* value, int32_t at) {
    uint32_t word = 0;
    for (int32_t i = 3; i >= 0; --i) {
        uint8_t byte = 0;
        ReadElement(value, at + i, &byte, TypeByte);
        word = (word << 8) | byte;
    }
    return word;
}

void WriteWord(Value* value, int32_t at, uint32_t word) {
    uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                        uint8_t(word >> 24)};
    WriteBytes(value, bytes, at, sizeof bytes);
}

} // namespace

InterpContext* CallingScriptContext(InterpContext* cx) {
    for (InterpContext* at = cx->parent; at; at = at->parent) {
        if (at->function && at->function->isScript)
            return at;
    }
    return nullptr;
}

bool HasVaListShape(Value* value) {
    if (DimensionsLeft(value) != 1 || TypeOf(value) != TypeByte)
        return false;
    int32_t minimum = 0;
    int32_t maximum = GetSpan(value, &minimum);
    return minimum <= 0 && maximum >= int32_t(VaListSize) - 1;
}

bool StartVaList(InterpContext* cx, Value* target, InterpContext* call, uint32_t index) {
    if (!HasVaListShape(target) && !Retype(target, cx, TypeByte, 1))
        return false;
    ForgetEndedCalls(cx);
    uint32_t token;
    do
        token = RandomToken();
    while (token == 0 || TokenInUse(token));
    Registry().push_back(LiveList{token, call, call->callSerial});
    WriteWord(target, 0, token);
    WriteWord(target, 4, index);
    return true;
}

bool ReadVaList(InterpContext* cx, Value* value, VaCursor* cursor) {
    if (HasVaListShape(value)) {
        uint32_t token = ReadWord(value, 0);
        for (const LiveList& entry : Registry()) {
            if (entry.token == token && IsRunning(cx, entry)) {
                cursor->call = entry.call;
                cursor->index = ReadWord(value, 4);
                return true;
            }
        }
    }
    return RaiseText(cx, MessageText(ErrorNumber::InvalidVaList));
}

void MoveVaList(Value* value, uint32_t index) { WriteWord(value, 4, index); }

void ForgetVaList(Value* value) {
    uint32_t token = ReadWord(value, 0);
    std::erase_if(Registry(), [token](const LiveList& entry) { return entry.token == token; });
}

Value* VaArgument(InterpContext* cx, const VaCursor& cursor, int64_t offset) {
    int64_t at = int64_t(cursor.index) + offset;
    if (at < 0 || at >= int64_t(cursor.call->argCount)) {
        RaiseText(cx, MessageText(ErrorNumber::NotInVaList));
        return nullptr;
    }
    return ArgumentAt(cursor.call->args, static_cast<uint32_t>(at));
}

Value* VaListArguments::NextArgument(InterpContext* cx, uint32_t index, FormatNeed need) {
    Value* value = VaArgument(cx, cursor_, index);
    if (!value)
        return nullptr;
    switch (need) {
    case FormatNeed::Numeric: return CheckValue(cx, value, ArgCheck::Numeric) ? value : nullptr;
    case FormatNeed::String: return CheckValue(cx, value, ArgCheck::String) ? value : nullptr;
    case FormatNeed::Target: return value;
    }
    return nullptr;
}
