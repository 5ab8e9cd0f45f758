// Assignment: retyping, sharing arrays, copying numbers, structures and text.
#include "base/Fatal.h"
#include "core/eval/ElementStorage.h"
#include "core/eval/Errors.h"
#include "core/eval/ValueBlocks.h"

#include <cstring>
#include <string>

namespace {

// Whether `list` belongs to a structure held, at any depth, by a member of
// `members`. Member lists are never shared between structures (structures
// are copied), so the walk cannot meet a cycle.
bool ContainsList(MemberList* members, MemberList* list) {
    for (Member* member = FirstMember(members); member; member = member->next) {
        MemberList* inner = MembersOf(member->value);
        if (inner && (inner == list || ContainsList(inner, list)))
            return true;
    }
    return false;
}

// Whether the target is held by the source at any depth: as a member's own
// handle, or (for a structure target reached through another handle, such as
// an element) by its member list.
bool HoldsTarget(MemberList* members, const Value* target, MemberList* targetMembers) {
    for (Member* member = FirstMember(members); member; member = member->next) {
        if (member->value == target)
            return true;
        MemberList* inner = MembersOf(member->value);
        if (inner && (inner == targetMembers || HoldsTarget(inner, target, targetMembers)))
            return true;
    }
    return false;
}

bool AssignStructure(Value* target, InterpContext* cx, Value* source) {
    MemberList* to = MembersOf(target);
    MemberList* from = MembersOf(source);
    if (to == from)
        return true;
    if (ContainsList(to, from)) {
        // s = s.inner: clearing the target would free the source, so the
        // source is copied out first.
        HeldValue copy(NewValue(TypeStructure, 0));
        return AssignStructure(copy.get(), cx, source) && AssignStructure(target, cx, copy.get());
    }
    ClearMembers(to);
    for (Member* member = FirstMember(from); member; member = member->next) {
        if (TypeOf(member->value) == TypeUndefined)
            continue;
        Value* copy = FindMember(target, member->name, true, TypeUndefined, 0);
        if (!Assign(copy, cx, member->value))
            return false;
    }
    return true;
}

// A handle at position 0 of an undefined scalar block (not an element: a
// scalar is nobody's sub-array). Giving it a text is what Retype, the mark and
// WriteBytes come to for it: the block becomes a marked byte array of
// exactly the text and its zero, at indices 0 on.
bool IsFreshScalar(const Value* target) {
    const DataBlock* block = target->block;
    return !target->IsElement() && target->position == 0 && block->dimensions == 0 &&
           block->type == TypeUndefined;
}

void MakeTextBlock(DataBlock* block, const char* text, size_t length) {
    if (length >= UINT32_MAX)
        FatalError(ErrorNumber::OutOfMemory);
    auto* storage = static_cast<char*>(AllocateElements(length + 1));
    if (length)
        std::memcpy(storage, text, length);
    storage[length] = '\0';
    block->type = TypeByte;
    block->elementSize = 1;
    block->isString = 1;
    block->dimensions = 1;
    block->storage.elements = storage;
    block->firstIndex = 0;
    block->length = static_cast<uint32_t>(length + 1);
}

} // namespace

bool CanRetype(const Value* target, uint8_t type, int dimensionsLeft) {
    if (TypeOf(target) == type && DimensionsLeft(target) == dimensionsLeft)
        return true;
    if (TypeOf(target) != TypeUndefined)
        return !target->IsElement();
    return dimensionsLeft + (target->IsElement() ? 1 : 0) >= target->block->dimensions;
}

bool Retype(Value* target, InterpContext* cx, uint8_t type, int dimensionsLeft) {
    if (TypeOf(target) == type && DimensionsLeft(target) == dimensionsLeft)
        return true;
    if (TypeOf(target) != TypeUndefined) {
        if (target->IsElement())
            return RaiseError(cx, ErrorNumber::ElementTypeChange);
        ReplaceBlock(target, NewBlock(TypeUndefined, dimensionsLeft, false), 0);
    }
    int raise = dimensionsLeft + (target->IsElement() ? 1 : 0) - target->block->dimensions;
    if (raise < 0)
        return RaiseError(cx, ErrorNumber::LowerDimension);
    if (raise > 0) {
        DataBlock* block = ShareableBlock(target); // raised in place
        RaiseDimensions(block, block->dimensions + raise);
    }
    SetBlockType(target->block, type);
    return true;
}

bool Assign(Value* target, InterpContext* cx, Value* source) {
    // A number into a variable that is undefined or holds a number of the
    // same type: what the general path below comes to, without its detours.
    DataBlock* to = target->block;
    DataBlock* from = source->block;
    if (!target->IsElement() && !source->IsElement() && to->dimensions == 0 &&
        from->dimensions == 0 && IsNumericType(from->type) &&
        (to->type == from->type || to->type == TypeUndefined)) {
        to->type = from->type;
        to->elementSize = from->elementSize;
        to->storage = from->storage;
        return true;
    }
    // Zero assigned to a row of a multi-dimensional array empties the row.
    if (TypeOf(target) != TypeUndefined && target->IsElement() && target->block->dimensions >= 2 &&
        IsNumericScalar(source) && ScalarAsInteger(source) == 0) {
        ReleaseStorage(target);
        return true;
    }
    // Checked before anything changes, so that the member keeps its value.
    if (IsStructureScalar(source) && HoldsTarget(MembersOf(source), target, MembersOf(target)))
        return RaiseError(cx, ErrorNumber::RecursiveStructureAssign);
    int sourceLeft = DimensionsLeft(source);
    // A numeric scalar keeps its own type when given another number.
    if (DimensionsLeft(target) != sourceLeft || !IsNumericScalar(target) ||
        !IsNumericType(TypeOf(source))) {
        if (!Retype(target, cx, TypeOf(source), sourceLeft))
            return false;
    }
    if (source->block->isString && IsArray(target))
        MarkBlockString(target->block);
    if (IsArray(target)) {
        Resolved from = ResolveArray(source);
        if (target->IsElement()) {
            ReplaceSubArray(target->block, target->position, from.block, from.position);
        } else {
            RetainBlock(from.block);
            ReplaceBlock(target, from.block, from.position);
        }
        return true;
    }
    if (TypeOf(target) == TypeStructure)
        return AssignStructure(target, cx, source);
    union {
        double real;
        int32_t whole;
        uint8_t byte;
    } number{};
    ReadScalar(source, &number, TypeOf(source));
    WriteScalar(target, &number, TypeOf(source));
    return true;
}

bool AssignText(Value* target, InterpContext* cx, Value* source) {
    Resolved from = ResolveArray(source);
    DataBlock* block = from.block;
    const char* bytes = nullptr;
    size_t length = 0;
    if (block->dimensions == 1 && block->type == TypeByte) {
        int64_t at = int64_t(from.position) - block->firstIndex;
        if (at >= 0 && at < int64_t(block->length)) {
            bytes = static_cast<const char*>(block->storage.elements) + at;
            size_t stored = size_t(int64_t(block->length) - at);
            const void* zero = std::memchr(bytes, 0, stored);
            length = zero ? size_t(static_cast<const char*>(zero) - bytes) : stored;
        }
    }
    if (IsFreshScalar(target)) {
        // No storage of its own, so it cannot share the source's.
        MakeTextBlock(ShareableBlock(target), bytes, length);
        return true;
    }
    // The text is taken out first: the target may share the source's storage.
    std::string text(bytes ? bytes : "", length);
    return AssignString(target, cx, text.data(), text.size());
}

bool AssignString(Value* target, InterpContext* cx, const char* text, size_t length) {
    if (IsFreshScalar(target)) {
        MakeTextBlock(ShareableBlock(target), text, length);
        return true;
    }
    std::string bytes(text, length);
    bytes += '\0';
    if (!Retype(target, cx, TypeByte, 1))
        return false;
    MarkBlockString(target->block);
    WriteBytes(target, bytes.data(), 0, bytes.size());
    return true;
}

void Undefine(Value* value) {
    if (IsStructureScalar(value))
        ClearMembers(MembersOf(value));
    if (!value->IsElement())
        ReplaceBlock(value, NewBlock(TypeUndefined, 0, false), 0);
}
