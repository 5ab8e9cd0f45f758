// Tests on values: defined, null, truth, comparison, pointer difference.
#include "core/eval/Errors.h"
#include "core/eval/ValueBlocks.h"
#include "core/eval/VariableName.h"

namespace {

// Compares instead of subtracting, so far-apart integers cannot overflow.
template <class Number> int32_t Order(Number x, Number y) { return x < y ? -1 : x > y ? 1 : 0; }

// Undefined members are left out, so a structure with an undefined member y can equal one that has
// no y.
int32_t CountDefined(MemberList* members) {
    int32_t count = 0;
    for (Member* member = FirstMember(members); member; member = member->next)
        count += TypeOf(member->value) != TypeUndefined ? 1 : 0;
    return count;
}

// Member order plays no part, because each defined member of a is looked up in b by name. The
// counts go first: {x, y} against {x} gives 2 - 1 = 1, and with equal counts a search from a's
// side alone is enough.
int32_t CompareStructures(Value* a, Value* b) {
    MemberList* ma = MembersOf(a);
    int32_t difference = CountDefined(ma) - CountDefined(MembersOf(b));
    if (difference != 0)
        return difference;
    for (Member* member = FirstMember(ma); member; member = member->next) {
        if (TypeOf(member->value) == TypeUndefined)
            continue;
        Value* other = FindMember(b, member->name, false, TypeUndefined, 0);
        if (!other)
            return 1;
        if (int32_t result = Compare(member->value, other))
            return result;
    }
    return 0;
}

int32_t CompareScalars(Value* a, Value* b) {
    uint8_t ta = TypeOf(a);
    uint8_t tb = TypeOf(b);
    if (IsNumericType(ta) && IsNumericType(tb)) {
        if (ta == TypeFloat || tb == TypeFloat)
            return Order(ScalarAsFloat(a), ScalarAsFloat(b));
        return Order(ScalarAsInteger(a), ScalarAsInteger(b));
    }
    // Different types that are not both numeric give 1 whichever comes first, so this result means
    // unequal, not greater.
    if (ta != tb)
        return 1;
    if (ta == TypeUndefined)
        return 0;
    return CompareStructures(a, b);
}

// A byte of a resolved string; beyond the stored range the text has ended.
unsigned char TextByte(const Resolved& text, int64_t offset) {
    const DataBlock* block = text.block;
    int64_t index = int64_t(text.position) + offset;
    if (block->dimensions != 1 || index < block->firstIndex || index > LastIndex(block))
        return 0;
    return static_cast<const unsigned char*>(block->storage.elements)[index - block->firstIndex];
}

int32_t CompareTexts(Value* a, Value* b) {
    Resolved ta = ResolveArray(a);
    Resolved tb = ResolveArray(b);
    // The loop needs no length, since TextByte gives 0 past the end: "ab" against "abc" meets 0
    // and 'c' at i = 2 and gives -1.
    for (int64_t i = 0;; ++i) {
        unsigned char x = TextByte(ta, i);
        unsigned char y = TextByte(tb, i);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

int32_t CompareArrays(Value* a, Value* b) {
    // One literal among two strings is enough to compare characters; two strings without a literal
    // fall through to storage and position.
    if ((a->isLiteralText || b->isLiteralText) && a->block->isString && b->block->isString)
        return CompareTexts(a, b);
    Resolved ra = ResolveArray(a);
    Resolved rb = ResolveArray(b);
    if (ra.block == rb.block)
        return static_cast<int32_t>(static_cast<uint32_t>(ra.position) -
                                    static_cast<uint32_t>(rb.position));
    // Separate storage has no meaningful order; the addresses give a fixed one.
    return reinterpret_cast<uintptr_t>(ra.block) < reinterpret_cast<uintptr_t>(rb.block) ? -1 : 1;
}

} // namespace

// Without a context this is a silent test; with one it also raises the error.
bool IsDefined(const Value* value, InterpContext* cx) {
    if (TypeOf(value) != TypeUndefined)
        return true;
    if (cx)
        ReportUndefined(cx, value);
    return false;
}

bool IsNull(Value* value) {
    if (IsScalar(value))
        return IsNumericType(TypeOf(value)) && ScalarAsInteger(value) == 0;
    const DataBlock* block = ResolveArray(value).block;
    return block->length == 0 || !block->storage.elements;
}

// The return value tells whether the test could be made; the answer goes to *truth, which is not
// written for an undefined value or a structure.
bool Truth(Value* value, InterpContext* cx, bool* truth) {
    if (!IsDefined(value, cx))
        return false;
    if (IsArray(value)) {
        *truth = !IsNull(value);
        return true;
    }
    if (TypeOf(value) == TypeStructure)
        return RaiseError(cx, ErrorNumber::StructureTruth);
    *truth = TypeOf(value) == TypeFloat ? ScalarAsFloat(value) != 0.0 : ScalarAsInteger(value) != 0;
    return true;
}

int32_t Compare(Value* a, Value* b) {
    int da = DimensionsLeft(a);
    int db = DimensionsLeft(b);
    if (da == db)
        return da == 0 ? CompareScalars(a, b) : CompareArrays(a, b);
    // A zero against an array is a test for null.
    if (IsNumericScalar(a) && IsNull(a))
        return IsNull(b) ? 0 : -1;
    if (IsNumericScalar(b) && IsNull(b))
        return IsNull(a) ? 0 : 1;
    // The depths differ here, so the result is never 0: the scalar 5 against a one-dimensional
    // array gives 0 - 1 = -1.
    return da - db;
}

bool PointerDifference(InterpContext* cx, Value* a, Value* b, int32_t* difference) {
    Resolved ra = ResolveArray(a);
    Resolved rb = ResolveArray(b);
    // Positions are comparable only within one block, where 7 and 3 give 4.
    if (ra.block != rb.block)
        return RaiseError(cx, ErrorNumber::ArrayDifferenceStorage);
    *difference = static_cast<int32_t>(static_cast<uint32_t>(ra.position) -
                                       static_cast<uint32_t>(rb.position));
    return true;
}
