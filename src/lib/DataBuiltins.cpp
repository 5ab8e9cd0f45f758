// The data group: packing and unpacking binary data, the type and shape of
// values, process memory, file names, the screen, other programs and further
// Vok code.
#include "eval/Scope.h"
#include "eval/Value.h"
#include "lib/GroupTables.h"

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
    return nullptr;
}

constexpr BuiltinEntry DataBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
