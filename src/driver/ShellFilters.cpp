#include "driver/ShellFilters.h"

#include "core/api/Builtin.h"
#include "core/eval/ArgList.h"
#include "core/eval/Call.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"
#include "lib/ByteText.h"

namespace {

ShellFilters* running = nullptr;

Value* NewText(InterpContext* cx, const std::string& text) {
    Value* value = NewValue(TypeUndefined, 0);
    (void)AssignString(value, cx, text.data(), text.size()); // an undefined value takes any text
    return value;
}

Value* NewByte(uint8_t number) {
    Value* value = NewValue(TypeByte, 0);
    WriteScalar(value, &number, TypeByte);
    return value;
}

// Installs the function named by the first argument in `slot`, once it is
// known to exist where the script calls from; the result is the name that
// was there before. False, with the slot unchanged, when it does not exist.
bool Install(InterpContext* cx, std::string* slot) {
    const char* name = StringArg(cx, 0);
    if (!name || !FindFunction(cx, name, true))
        return false;
    std::string previous = *slot;
    *slot = name;
    if (!previous.empty())
        ReturnValue(cx, NewText(cx, previous), ResultKind::New);
    return true;
}

int BuiltinShellFilterCommand(InterpContext* cx) {
    if (running)
        (void)Install(cx, &running->commandFilter);
    return 0;
}

int BuiltinShellFilterCharacter(InterpContext* cx) {
    Value* flag = Arg(cx, 1);
    if (running && flag && Install(cx, &running->characterFilter))
        running->allKeys = IsNumericScalar(flag) ? ScalarAsInteger(flag) : 0;
    return 0;
}

constexpr BuiltinEntry ShellBuiltins[] = {
    {"ShellFilterCommand", BuiltinShellFilterCommand, 1, 1},
    {"ShellFilterCharacter", BuiltinShellFilterCharacter, 2, 2},
    {nullptr, nullptr, 0, 0},
};

// The filter's function as the shell's own run knows it now. A filter is
// called by name there: a function installed from a command's run has gone
// with that run, and is then simply not called.
FunctionDef* FilterFunction(ShellFilters* filters, const std::string& name) {
    if (name.empty())
        return nullptr;
    FunctionDef* function = FindFunction(filters->shell, name.c_str(), false);
    return function && function->isScript ? function : nullptr;
}

int32_t NumberOr(Value* value, int32_t otherwise) {
    return IsNumericScalar(value) ? ScalarAsInteger(value) : otherwise;
}

} // namespace

void StartShellFilters(ShellFilters* filters) {
    running = filters;
    if (filters)
        RegisterGroup(filters->shell, ShellBuiltins, nullptr, nullptr);
}

void EndShellFilters() { running = nullptr; }

bool FilterCommand(ShellFilters* filters, std::string* line) {
    FunctionDef* function = FilterFunction(filters, filters->commandFilter);
    if (!function)
        return false;
    InterpContext* shell = filters->shell;
    ArgList list;
    PushArgument(&list, NewText(shell, *line), true);
    HoldFunction(function);
    (void)CallFunction(function, shell, &list, 1);
    ReleaseFunction(function);
    Value* text = list.values[0];
    *line = IsString(text) ? TextFrom(text) : std::string();
    ClearArgList(&list);
    return true;
}

bool FilterCharacter(ShellFilters* filters, EditState* state) {
    FunctionDef* function = FilterFunction(filters, filters->characterFilter);
    if (!function)
        return false;
    InterpContext* shell = filters->shell;
    ArgList list;
    PushArgument(&list, NewText(shell, state->line), true);
    PushArgument(&list, NewIntValue(state->position), true);
    PushArgument(&list, NewByte(state->character), true);
    PushArgument(&list, NewByte(state->extended), true);
    PushArgument(&list, NewByte(state->printable), true);
    HoldFunction(function);
    bool returned = CallFunction(function, shell, &list, 5);
    ReleaseFunction(function);
    bool succeeded = shell->runState == RunState::Normal;
    // The parameters refer to these values: what the filter assigned to them
    // is what the editor goes on with.
    if (IsString(list.values[0]))
        state->line = TextFrom(list.values[0]);
    state->position = NumberOr(list.values[1], state->position);
    state->character = static_cast<uint8_t>(NumberOr(list.values[2], state->character));
    state->extended = static_cast<uint8_t>(NumberOr(list.values[3], state->extended));
    bool redraw = false;
    if (succeeded && returned && !Truth(list.values[list.count - 1], shell, &redraw))
        redraw = false;
    ClearArgList(&list);
    return redraw;
}
