// The argument checks behind 5002, and truth values of arguments.
#include "core/api/Builtin.h"
#include "core/eval/ArgList.h"
#include "core/eval/Errors.h"
#include "core/eval/Value.h"
#include "core/eval/VariableName.h"
#include "core/frontend/FunctionTable.h"

#include <cstdio>

namespace {

// 5002 names the variable in a buffer of this size; a longer path is not
// named at all.
constexpr size_t CheckedNameSize = 97;

bool IsCharacterArray(Value* value) {
    return DimensionsLeft(value) == 1 && TypeOf(value) == TypeByte && !IsNull(value);
}

// Whether the value passes; otherwise the phrase that the message ends with.
bool Passes(Value* value, ArgCheck check, ParameterPhrase* phrase) {
    switch (check) {
    case ArgCheck::Whole:
    case ArgCheck::Numeric:
    case ArgCheck::Long:
    case ArgCheck::Struct:
        // The shape is judged before the type: any array fails alike.
        if (IsArray(value)) {
            *phrase = ParameterPhrase::NotArray;
            return false;
        }
        break;
    default: break;
    }
    uint8_t type = TypeOf(value);
    switch (check) {
    case ArgCheck::Whole: *phrase = ParameterPhrase::WholeNumber; return IsWholeType(type);
    case ArgCheck::Numeric: *phrase = ParameterPhrase::Numeric; return IsNumericType(type);
    case ArgCheck::Long: *phrase = ParameterPhrase::Long; return type == TypeInteger;
    case ArgCheck::Struct: *phrase = ParameterPhrase::Structure; return type == TypeStructure;
    case ArgCheck::String:
    case ArgCheck::Bytes: *phrase = ParameterPhrase::CharacterArray; return IsCharacterArray(value);
    case ArgCheck::Array:
        *phrase = ParameterPhrase::Array;
        return type != TypeUndefined && IsArray(value);
    }
    return false;
}

// Raises 5002 for `value`; `number` is the parameter number from 1, or 0
// when the value is not an argument.
bool ReportFailedCheck(InterpContext* cx, Value* value, uint32_t number, ParameterPhrase phrase) {
    char parameter[16] = "";
    if (number > 0)
        std::snprintf(parameter, sizeof parameter, " %lu", static_cast<unsigned long>(number));
    char name[CheckedNameSize];
    char named[CheckedNameSize + 3] = "";
    if (FindVariableName(cx, value, name, sizeof name))
        std::snprintf(named, sizeof named, "(%s) ", name);
    const char* function = cx->function ? cx->function->name : "";
    return RaiseError(cx, ErrorNumber::ParameterError, parameter, named, function,
                      ParameterPhraseText(phrase));
}

bool Check(InterpContext* cx, Value* value, uint32_t number, ArgCheck check) {
    ParameterPhrase phrase = ParameterPhrase::NotArray;
    if (!Passes(value, check, &phrase))
        return ReportFailedCheck(cx, value, number, phrase);
    // From now on the array keeps a zero after its text.
    if (check == ArgCheck::String)
        MarkString(value);
    return true;
}

} // namespace

Value* CheckedArgInFull(InterpContext* cx, uint32_t index, ArgCheck check) {
    Value* value = Arg(cx, index);
    if (!value || !Check(cx, value, index + 1, check))
        return nullptr;
    return value;
}

bool CheckValue(InterpContext* cx, Value* value, ArgCheck check) {
    return Check(cx, value, 0, check);
}

bool ArgTruth(InterpContext* cx, uint32_t index, bool* truth) {
    Value* value = Arg(cx, index);
    return value && Truth(value, cx, truth);
}

const char* StringArg(InterpContext* cx, uint32_t index) {
    Value* value = CheckedArg(cx, index, ArgCheck::String);
    if (!value)
        return nullptr;
    // A whole array whose position is stored: its element is at hand.
    const DataBlock* block = value->block;
    int64_t at = int64_t(value->position) - block->firstIndex;
    if (!value->IsElement() && block->dimensions == 1 && block->storage.elements && at >= 0 &&
        at < int64_t(block->length))
        return static_cast<const char*>(block->storage.elements) + at;
    return static_cast<const char*>(ElementAddress(value, 0));
}

bool IntegerArg(InterpContext* cx, uint32_t index, int32_t* number) {
    Value* value = CheckedArg(cx, index, ArgCheck::Numeric);
    if (!value)
        return false;
    *number = ScalarAsInteger(value);
    return true;
}
