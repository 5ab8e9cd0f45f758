// Element access: resolving handles, the number conversions, reading and
// writing scalars, elements and bytes, spans.
//
// Every access grows the block to store the index it touches. That includes
// an element reference whose slot was dropped by SetSpan after the handle
// was made: the block simply stores the index again, as on a first access.
#include "base/Fatal.h"
#include "core/eval/ValueBlocks.h"
#include "core/eval/WholeSlots.h"

#include <cmath>
#include <cstring>

namespace {

// Floats beyond the 32-bit range saturate at its limits instead of wrapping:
// the nearest integer is the least surprising answer and keeps the
// conversion defined for every input. NaN has no nearest integer and gives 0.
int32_t FloatToInteger(double number) {
    if (std::isnan(number))
        return 0;
    if (number >= 2147483647.0)
        return INT32_MAX;
    if (number <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(number); // truncates toward zero
}

// Converts between the numeric types; any other pair changes nothing.
bool ConvertNumber(const void* from, uint8_t fromType, void* to, uint8_t toType) {
    if (!IsNumericType(fromType) || !IsNumericType(toType))
        return false;
    if (fromType == TypeFloat) {
        double number;
        std::memcpy(&number, from, sizeof number);
        if (toType == TypeFloat) {
            std::memcpy(to, &number, sizeof number);
            return true;
        }
        int32_t whole = FloatToInteger(number);
        if (toType == TypeInteger)
            std::memcpy(to, &whole, sizeof whole);
        else
            *static_cast<uint8_t*>(to) = static_cast<uint8_t>(whole);
        return true;
    }
    int32_t whole;
    if (fromType == TypeByte)
        whole = *static_cast<const uint8_t*>(from);
    else
        std::memcpy(&whole, from, sizeof whole);
    if (toType == TypeFloat) {
        double number = whole;
        std::memcpy(to, &number, sizeof number);
    } else if (toType == TypeInteger) {
        std::memcpy(to, &whole, sizeof whole);
    } else {
        *static_cast<uint8_t*>(to) = static_cast<uint8_t>(whole);
    }
    return true;
}

int32_t Offset(int32_t position, int32_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(delta));
}

// The stored element `index` of a one-dimensional resolved array, or null.
unsigned char* ElementSlot(Value* value, int32_t index, DataBlock** block) {
    Resolved resolved = ResolveArray(value);
    if (resolved.block->dimensions != 1)
        return nullptr;
    int32_t at = Offset(resolved.position, index);
    GrowToStore(resolved.block, at);
    *block = resolved.block;
    return SlotAddress(resolved.block, at);
}

} // namespace

Resolved ResolveArray(const Value* value) {
    if (value->IsElement() && value->block->dimensions >= 2) {
        SubArrayRef* slot = SubArrayAt(value->block, value->position);
        return {slot->block, slot->position};
    }
    return {value->block, value->position};
}

unsigned char* ScalarAddress(const Value* value) {
    DataBlock* block = value->block;
    if (!value->IsElement())
        return block->dimensions == 0 ? reinterpret_cast<unsigned char*>(&block->storage) : nullptr;
    if (block->dimensions != 1)
        return nullptr;
    GrowToStore(block, value->position);
    return SlotAddress(block, value->position);
}

Value* ElementOf(Value* source, int32_t delta, bool element) {
    if (IsScalar(source)) {
        // The new handle shares the block, so a member's scalar leaves its
        // record.
        if (HoldsScalarInRecord(source))
            SeparateBlock(source);
        if (element)
            RaiseDimensions(source->block, source->block->dimensions + 1);
    }
    Resolved resolved = ResolveArray(source);
    Value* result = AllocateValueRecord();
    result->block = resolved.block;
    RetainBlock(resolved.block);
    result->position = Offset(resolved.position, delta);
    result->bindingWord = element ? Value::ElementBit : 0;
    GrowToStore(resolved.block, result->position);
    return result;
}

bool ReadScalar(Value* value, void* buffer, uint8_t bufferType) {
    unsigned char* at = ScalarAddress(value);
    return at && ConvertNumber(at, value->block->type, buffer, bufferType);
}

bool WriteScalar(Value* value, const void* buffer, uint8_t bufferType) {
    unsigned char* at = ScalarAddress(value);
    if (!at || !ConvertNumber(buffer, bufferType, at, value->block->type))
        return false;
    if (value->IsElement())
        KeepTerminator(value->block);
    return true;
}

int32_t ScalarAsInteger(Value* value) {
    if (int32_t* slot = IntegerSlot(value))
        return *slot;
    int32_t number = 0;
    ReadScalar(value, &number, TypeInteger);
    return number;
}

double ScalarAsFloat(Value* value) {
    double number = 0;
    ReadScalar(value, &number, TypeFloat);
    return number;
}

bool ReadElement(Value* value, int32_t index, void* buffer, uint8_t bufferType) {
    DataBlock* block;
    unsigned char* at = ElementSlot(value, index, &block);
    return at && ConvertNumber(at, block->type, buffer, bufferType);
}

bool WriteElement(Value* value, int32_t index, const void* buffer, uint8_t bufferType) {
    DataBlock* block;
    unsigned char* at = ElementSlot(value, index, &block);
    if (!at || !ConvertNumber(buffer, bufferType, at, block->type))
        return false;
    KeepTerminator(block);
    return true;
}

void WriteBytes(Value* value, const void* bytes, int32_t start, size_t count) {
    Resolved resolved = ResolveArray(value);
    DataBlock* block = resolved.block;
    if (block->dimensions != 1 || block->type != TypeByte || count == 0)
        return;
    // Bytes whose indices a 32-bit number cannot name are more than any
    // array can hold: running out of memory, never a wrapped index.
    int64_t firstIndex = int64_t(resolved.position) + start;
    if (count > size_t(INT32_MAX) || firstIndex < INT32_MIN ||
        firstIndex + int64_t(count) - 1 > INT32_MAX)
        FatalError(ErrorNumber::OutOfMemory);
    int32_t first = Offset(resolved.position, start);
    GrowToStore(block, first);
    GrowToStore(block, Offset(first, static_cast<int32_t>(count - 1)));
    std::memcpy(SlotAddress(block, first), bytes, count);
    KeepTerminator(block);
}

void* ElementAddress(Value* value, int32_t index) {
    DataBlock* block;
    return ElementSlot(value, index, &block);
}

int32_t GetSpan(Value* value, int32_t* minimum) {
    Resolved resolved = ResolveArray(value);
    DataBlock* block = resolved.block;
    if (block->dimensions == 0) {
        if (minimum)
            *minimum = 0;
        return 0;
    }
    if (minimum)
        *minimum = static_cast<int32_t>(int64_t(block->firstIndex) - resolved.position);
    return static_cast<int32_t>(LastIndex(block) - resolved.position);
}

void SetSpan(Value* value, int32_t minimum, int32_t maximum) {
    Resolved resolved = ResolveArray(value);
    SetBlockSpan(resolved.block, int64_t(resolved.position) + minimum,
                 int64_t(resolved.position) + maximum);
    // A string cut short keeps its zero after the bytes it kept: every
    // reader of its text stops there.
    KeepTerminator(resolved.block);
}

void ReleaseStorage(Value* value) { ReleaseBlockStorage(ResolveArray(value).block); }

void MarkString(Value* value) { MarkBlockString(value->block); }
