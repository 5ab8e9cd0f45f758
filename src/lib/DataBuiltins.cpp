// The data group: packing and unpacking binary data, the type and shape of
// values, process memory, file names, the screen, other programs and further
// Vok code.
#include "core/eval/ArgList.h"
#include "core/eval/Call.h"
#include "core/eval/Errors.h"
#include "core/eval/HostCalls.h"
#include "core/eval/Scope.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"
#include "lib/CommandRunner.h"
#include "lib/DataDescription.h"
#include "lib/FileNameBuiltins.h"
#include "lib/GroupTables.h"
#include "lib/ProgramControl.h"
#include "lib/ScreenBuiltins.h"
#include "platform/MemoryProbe.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

// The run's lasting copies of temporaries whose address pointer gave: one
// per call site, so that the address of a literal stays valid as long as
// the run that has the literal, and a call made again at the same place
// gives the same address while the value is the same.
struct DataGroupState {
    std::unordered_map<const TokenNode*, Value*> lastingCopies;
};

GroupState* ConstructDataState(InterpContext* cx, GroupState* parentState) {
    // Each run that owns its groups starts little-endian in its own layer of
    // globals, whatever the run that started it had switched to.
    Value* mode = FindLocalVariable(cx->globals, "_BigEndianMode");
    if (!mode)
        mode = AddVariable(cx->globals, "_BigEndianMode");
    HeldValue zero(NewIntValue(0));
    // Only a variable of another shape made before the group could refuse;
    // the error raised then stands for the run.
    static_cast<void>(Assign(mode, cx, zero.get()));
    return reinterpret_cast<GroupState*>(new DataGroupState);
}

void DestroyDataState(InterpContext*, GroupState* state) {
    auto* data = reinterpret_cast<DataGroupState*>(state);
    if (!data)
        return;
    for (auto& [token, copy] : data->lastingCopies)
        ReleaseValue(copy);
    delete data;
}

namespace {

using Field = std::vector<unsigned char>;

// The size of the description and the byte order to use with it, both read
// now: a script may switch _BigEndianMode between conversions.
bool PrepareConversion(InterpContext* cx, Value* description, uint32_t* size, bool* bigEndian) {
    return DescriptionSize(cx, description, size) && ReadBigEndianMode(cx, bigEndian);
}

// Unpacks into a new value and makes it the result; nothing is returned
// when unpacking fails.
void ReturnUnpacked(InterpContext* cx, Value* description, const Field& field, bool bigEndian) {
    HeldValue target(NewValue(TypeUndefined, 0));
    if (UnpackValue(cx, description, field.data(), target.get(), bigEndian))
        ReturnValue(cx, target.Release(), ResultKind::New);
}

// The text of a checked string argument (the check keeps a zero after it).
const char* TextOf(Value* text) { return static_cast<const char*>(ElementAddress(text, 0)); }

// Script addresses are 32-bit integers.
uintptr_t AddressArgument(Value* address) {
    return uintptr_t(static_cast<uint32_t>(ScalarAsInteger(address)));
}

int32_t ScriptAddress(const void* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)));
}

// --- BLObs ------------------------------------------------------------------

// BLObGet(blob, offset, description): the field must lie inside the stored
// range of the blob (5117).
int BuiltinBLObGet(InterpContext* cx) {
    Value* blob = CheckedArg(cx, 0, ArgCheck::Bytes);
    Value* offsetArg = blob ? CheckedArg(cx, 1, ArgCheck::Numeric) : nullptr;
    Value* description = offsetArg ? Arg(cx, 2) : nullptr;
    uint32_t size = 0;
    bool bigEndian = false;
    if (!description || !PrepareConversion(cx, description, &size, &bigEndian))
        return 0;
    int32_t offset = ScalarAsInteger(offsetArg);
    int32_t minimum = 0;
    int32_t maximum = GetSpan(blob, &minimum);
    if (offset < minimum || int64_t(offset) + size - 1 > maximum)
        return RaiseError(cx, ErrorNumber::BlobTooSmall);
    Field field(size);
    if (size > 0)
        std::memcpy(field.data(), ElementAddress(blob, offset), size);
    ReturnUnpacked(cx, description, field, bigEndian);
    return 0;
}

// BLObPut(blob [, offset], value, description): three arguments append at
// the end. The blob grows to take the field; the result is the offset after
// it.
int BuiltinBLObPut(InterpContext* cx) {
    bool withOffset = ArgCount(cx) == 4;
    Value* blob = Arg(cx, 0);
    bool wasUndefined = TypeOf(blob) == TypeUndefined;
    if (wasUndefined ? !Retype(blob, cx, TypeByte, 1) : !CheckedArg(cx, 0, ArgCheck::Bytes))
        return 0;
    int32_t minimum = 0;
    int32_t maximum = GetSpan(blob, &minimum);
    int32_t offset = wasUndefined ? 0 : maximum + 1;
    if (withOffset) {
        Value* offsetArg = CheckedArg(cx, 1, ArgCheck::Numeric);
        if (!offsetArg)
            return 0;
        offset = ScalarAsInteger(offsetArg);
    }
    Value* value = Arg(cx, withOffset ? 2 : 1);
    Value* description = Arg(cx, withOffset ? 3 : 2);
    uint32_t size = 0;
    bool bigEndian = false;
    if (!PrepareConversion(cx, description, &size, &bigEndian))
        return 0;
    int64_t end = int64_t(offset) + size; // the offset after the field
    if (end > INT32_MAX)
        return RaiseError(cx, ErrorNumber::BlobTooSmall);
    // Packed aside first: the value may be the blob itself, and a value that
    // does not fit the description leaves the blob as it was.
    Field field(size);
    if (!PackValue(cx, description, value, field.data(), bigEndian))
        return 0;
    if (size > 0) {
        int32_t low = std::min(minimum, offset);
        int32_t high = std::max<int64_t>(maximum, end - 1);
        if (low != minimum || high != maximum)
            SetSpan(blob, low, high);
        WriteBytes(blob, field.data(), offset, size);
    }
    ReturnInt(cx, static_cast<int32_t>(end));
    return 0;
}

// BLObSize(description) sizes a description; BLObSize(blob [, size]) makes
// the blob a byte array, resizes it to 0 .. size - 1, and counts it. One
// argument with no array dimension is a description.
int BuiltinBLObSize(InterpContext* cx) {
    Value* first = Arg(cx, 0);
    if (ArgCount(cx) == 1 && !IsArray(first)) {
        uint32_t size = 0;
        if (DescriptionSize(cx, first, &size))
            ReturnInt(cx, static_cast<int32_t>(size));
        return 0;
    }
    if (!Retype(first, cx, TypeByte, DimensionsLeft(first) > 0 ? DimensionsLeft(first) : 1))
        return 0;
    if (ArgCount(cx) == 2) {
        Value* sizeArg = CheckedArg(cx, 1, ArgCheck::Numeric);
        if (!sizeArg)
            return 0;
        int32_t size = ScalarAsInteger(sizeArg);
        if (size <= 0)
            return RaiseError(cx, ErrorNumber::SpanMaximumNegative);
        SetSpan(first, 0, size - 1);
    }
    ReturnInt(cx, GetSpan(first, nullptr) + 1);
    return 0;
}

// --- Conversions --------------------------------------------------------------

int BuiltinByte(InterpContext* cx) {
    Value* number = CheckedArg(cx, 0, ArgCheck::Numeric);
    if (!number)
        return 0;
    // Through an integer, so that a float is truncated before its low byte
    // is taken.
    int32_t whole = ScalarAsInteger(number);
    Value* byte = NewValue(TypeByte, 0);
    static_cast<void>(WriteScalar(byte, &whole, TypeInteger));
    ReturnValue(cx, byte, ResultKind::New);
    return 0;
}

int BuiltinInteger(InterpContext* cx) {
    if (Value* number = CheckedArg(cx, 0, ArgCheck::Numeric))
        ReturnInt(cx, ScalarAsInteger(number));
    return 0;
}

int BuiltinFloat(InterpContext* cx) {
    if (Value* number = CheckedArg(cx, 0, ArgCheck::Numeric))
        ReturnFloat(cx, ScalarAsFloat(number));
    return 0;
}

// --- Process memory -------------------------------------------------------------

// The description argument of peek and poke, UWORD8 when it is absent.
class DescriptionArgument {
public:
    DescriptionArgument(InterpContext* cx, uint32_t index)
        : fallback_(ArgCount(cx) > index ? nullptr : NewIntValue(CodeUword8)),
          value_(fallback_.get() ? fallback_.get() : Arg(cx, index)) {}
    Value* get() const { return value_; }

private:
    HeldValue fallback_;
    Value* value_;
};

// peek(address [, description]): memory that is not readable is 5118.
int BuiltinPeek(InterpContext* cx) {
    Value* addressArg = CheckedArg(cx, 0, ArgCheck::Numeric);
    if (!addressArg)
        return 0;
    DescriptionArgument descriptionArg(cx, 1);
    Value* description = descriptionArg.get();
    uint32_t size = 0;
    bool bigEndian = false;
    if (!PrepareConversion(cx, description, &size, &bigEndian))
        return 0;
    uintptr_t address = AddressArgument(addressArg);
    Field field(size);
    if (!ReadMemory(address, field.data(), size))
        return RaiseError(cx, ErrorNumber::MemoryNotReadable, unsigned(address), unsigned(size));
    ReturnUnpacked(cx, description, field, bigEndian);
    return 0;
}

// poke(address, value [, description]): memory that is not writable is
// 5119, and nothing is written then. The result is the address after the
// field.
int BuiltinPoke(InterpContext* cx) {
    Value* addressArg = CheckedArg(cx, 0, ArgCheck::Numeric);
    Value* value = addressArg ? Arg(cx, 1) : nullptr;
    if (!value)
        return 0;
    DescriptionArgument descriptionArg(cx, 2);
    Value* description = descriptionArg.get();
    uint32_t size = 0;
    bool bigEndian = false;
    if (!PrepareConversion(cx, description, &size, &bigEndian))
        return 0;
    uintptr_t address = AddressArgument(addressArg);
    Field field(size);
    if (!PackValue(cx, description, value, field.data(), bigEndian))
        return 0;
    if (!WriteMemory(address, field.data(), size))
        return RaiseError(cx, ErrorNumber::MemoryNotWritable, unsigned(address), unsigned(size));
    ReturnInt(cx, static_cast<int32_t>(static_cast<uint32_t>(address) + size));
    return 0;
}

// pointer(value): where a number, or the element an array refers to, is
// stored.
// Whether two numbers, or two one-dimensional byte arrays, hold the same.
bool SameContents(Value* a, Value* b) {
    if (TypeOf(a) != TypeOf(b) || DimensionsLeft(a) != DimensionsLeft(b))
        return false;
    if (DimensionsLeft(a) == 0)
        return TypeOf(a) == TypeFloat ? ScalarAsFloat(a) == ScalarAsFloat(b)
                                      : ScalarAsInteger(a) == ScalarAsInteger(b);
    int32_t lowA = 0, lowB = 0;
    int32_t highA = GetSpan(a, &lowA), highB = GetSpan(b, &lowB);
    if (TypeOf(a) != TypeByte || lowA != 0 || lowB != 0 || highA != highB || highA < 0)
        return false;
    const void* bytesA = ElementAddress(a, 0);
    const void* bytesB = ElementAddress(b, 0);
    return bytesA && bytesB && std::memcmp(bytesA, bytesB, size_t(highA) + 1) == 0;
}

// A copy of the temporary `value` (a literal, a computed number) that the
// run keeps, or the one it kept for this call site when that holds the same.
Value* LastingCopy(InterpContext* cx, Value* value) {
    auto* data = reinterpret_cast<DataGroupState*>(GroupStateOf(cx));
    if (!data || !cx->parent)
        return value;
    const TokenNode* site = cx->parent->errorToken;
    Value*& kept = data->lastingCopies[site];
    if (kept && SameContents(kept, value))
        return kept;
    Value* copy = NewValue(TypeUndefined, 0);
    bool copied = value->block->isString ? AssignText(copy, cx, value) : Assign(copy, cx, value);
    if (!copied) {
        ReleaseValue(copy);
        return value;
    }
    if (kept)
        ReleaseValue(kept);
    kept = copy;
    return copy;
}

int BuiltinPointer(InterpContext* cx) {
    Value* value = Arg(cx, 0);
    int dimensions = DimensionsLeft(value);
    if (!IsNumericType(TypeOf(value)) || dimensions > 1)
        return RaiseError(cx, ErrorNumber::PointerParameter);
    // A temporary that nothing else holds ends with the call: its address is
    // given from a copy the run keeps.
    if (cx->args->owned[0] == OwnedEntry && value->block->refCount == 1)
        value = LastingCopy(cx, value);
    // A scalar that is not an element is held inline in its block record.
    const void* at = dimensions == 0 && !value->IsElement()
                         ? static_cast<const void*>(&value->block->storage)
                         : ElementAddress(value, 0);
    ReturnInt(cx, ScriptAddress(at));
    return 0;
}

// --- Type and shape ---------------------------------------------------------------

int BuiltinDefined(InterpContext* cx) {
    ReturnInt(cx, TypeOf(Arg(cx, 0)) != TypeUndefined ? 1 : 0);
    return 0;
}

int BuiltinUndefine(InterpContext* cx) {
    Undefine(Arg(cx, 0));
    return 0;
}

int BuiltinDataType(InterpContext* cx) {
    ReturnInt(cx, TypeOf(Arg(cx, 0)));
    return 0;
}

int BuiltinDataDimension(InterpContext* cx) {
    ReturnInt(cx, DimensionsLeft(Arg(cx, 0)));
    return 0;
}

// GetArraySpan(array [, minimum]): the highest index; the variable, when
// given, receives the lowest.
int BuiltinGetArraySpan(InterpContext* cx) {
    Value* array = CheckedArg(cx, 0, ArgCheck::Array);
    if (!array)
        return 0;
    int32_t minimum = 0;
    int32_t maximum = GetSpan(array, &minimum);
    if (ArgCount(cx) == 2) {
        // A number keeps its own type; anything else becomes an integer.
        Value* low = Arg(cx, 1);
        if (!IsNumericScalar(low) && !Retype(low, cx, TypeInteger, 0))
            return 0;
        static_cast<void>(WriteScalar(low, &minimum, TypeInteger));
    }
    ReturnInt(cx, maximum);
    return 0;
}

// SetArraySpan(array [, minimum], maximum): minimum 0 when absent.
int BuiltinSetArraySpan(InterpContext* cx) {
    Value* array = CheckedArg(cx, 0, ArgCheck::Array);
    if (!array)
        return 0;
    bool withMinimum = ArgCount(cx) == 3;
    int32_t minimum = 0;
    if (withMinimum) {
        Value* low = CheckedArg(cx, 1, ArgCheck::Numeric);
        if (!low)
            return 0;
        minimum = ScalarAsInteger(low);
    }
    Value* high = CheckedArg(cx, withMinimum ? 2 : 1, ArgCheck::Numeric);
    if (!high)
        return 0;
    int32_t maximum = ScalarAsInteger(high);
    if (maximum < 0)
        return RaiseError(cx, ErrorNumber::SpanMaximumNegative);
    if (minimum > 0)
        return RaiseError(cx, ErrorNumber::SpanMinimumPositive);
    SetSpan(array, minimum, maximum);
    return 0;
}

// GetStructureMembers(value [, all]): the member names as an array of
// strings ended by a null element; only defined members unless `all`.
int BuiltinGetStructureMembers(InterpContext* cx) {
    Value* structure = Arg(cx, 0);
    bool all = false;
    if (ArgCount(cx) == 2 && !ArgTruth(cx, 1, &all))
        return 0;
    HeldValue names(NewValue(TypeByte, 2));
    int32_t count = 0;
    if (IsStructureScalar(structure)) {
        for (Member* member = NextMember(structure, nullptr); member;
             member = NextMember(structure, member)) {
            if (!all && TypeOf(member->value) == TypeUndefined)
                continue;
            HeldValue row(ElementOf(names.get(), count++, true));
            if (!AssignString(row.get(), cx, member->name, std::strlen(member->name)))
                return 0;
        }
    }
    HeldValue end(ElementOf(names.get(), count, true));
    ReleaseStorage(end.get());
    ReturnValue(cx, names.Release(), ResultKind::New);
    return 0;
}

// StructureMember(structure, name): the member itself, created when
// missing; an undefined scalar becomes a structure first.
int BuiltinStructureMember(InterpContext* cx) {
    Value* structure = Arg(cx, 0);
    if (TypeOf(structure) == TypeUndefined && IsScalar(structure) &&
        !Retype(structure, cx, TypeStructure, 0))
        return 0;
    if (!CheckedArg(cx, 0, ArgCheck::Struct))
        return 0;
    Value* name = CheckedArg(cx, 1, ArgCheck::String);
    if (!name)
        return 0;
    ReturnValue(cx, FindMember(structure, TextOf(name), true, TypeUndefined, 0),
                ResultKind::Reference);
    return 0;
}

// function(name, arguments...): the named function with the arguments this
// call received (the same variables), and a copy of what it returns.
int BuiltinFunction(InterpContext* cx) {
    Value* name = CheckedArg(cx, 0, ArgCheck::String);
    if (!name)
        return 0;
    FunctionDef* function = FindFunction(cx, TextOf(name), true);
    if (!function)
        return 0;
    ArgList list;
    for (uint32_t i = 1; i < ArgCount(cx); ++i)
        PushArgument(&list, Arg(cx, i), false);
    if (CallFunction(function, cx, &list, list.count) && cx->runState == RunState::Normal)
        ReturnValue(cx, list.values[list.count - 1], ResultKind::Copy);
    ClearArgList(&list);
    return 0;
}

// suspend(milliseconds): the host waits (a window host keeps handling
// messages meanwhile). A negative time waits for nothing.
int BuiltinSuspend(InterpContext* cx) {
    Value* time = CheckedArg(cx, 0, ArgCheck::Numeric);
    if (!time)
        return 0;
    int32_t milliseconds = ScalarAsInteger(time);
    static_cast<void>(WaitMilliseconds(cx, milliseconds > 0 ? uint32_t(milliseconds) : 0));
    return 0;
}

} // namespace

constexpr BuiltinEntry DataBuiltins[] = {
    {"BLObGet", BuiltinBLObGet, 3, 3},
    {"BLObPut", BuiltinBLObPut, 3, 4},
    {"BLObSize", BuiltinBLObSize, 1, 2},
    {"byte", BuiltinByte, 1, 1},
    {"DataDimension", BuiltinDataDimension, 1, 1},
    {"DataType", BuiltinDataType, 1, 1},
    {"defined", BuiltinDefined, 1, 1},
    {"GetStructureMembers", BuiltinGetStructureMembers, 1, 2},
    {"StructureMember", BuiltinStructureMember, 2, 2},
    {"float", BuiltinFloat, 1, 1},
    {"function", BuiltinFunction, 1, NoUpperBound},
    {"GetArraySpan", BuiltinGetArraySpan, 1, 2},
    {"integer", BuiltinInteger, 1, 1},
    {"peek", BuiltinPeek, 1, 2},
    {"pointer", BuiltinPointer, 1, 1},
    {"poke", BuiltinPoke, 2, 3},
    {"SetArraySpan", BuiltinSetArraySpan, 2, 3},
    {"suspend", BuiltinSuspend, 1, 1},
    {"undefine", BuiltinUndefine, 1, 1},
    {"ScreenClear", BuiltinScreenClear, 0, 0},
    {"ScreenCursor", BuiltinScreenCursor, 0, 2},
    {"ScreenSize", BuiltinScreenSize, 0, 3}, // the host decides how many it takes
    {"Interpret", BuiltinInterpret, 1, 2},
    {"Directory", BuiltinDirectory, 0, 4},
    {"FullPath", BuiltinFullPath, 1, 1},
    {"SplitFileName", BuiltinSplitFileName, 1, 1},
    {"spawn", BuiltinSpawn, 2, NoUpperBound},
    {nullptr, nullptr, 0, 0},
};
