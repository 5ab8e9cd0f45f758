/*
 * Lets scripts read, set and save environment variables and run shell commands. PublishEnvironment
 * connects the script's variables with the scope's list of "name=value" entries: it runs before a
 * lookup or a command and after a change, so that both sides agree. The current scope can be null,
 * which then means no entries. When an argument is rejected, the functions return without setting
 * a result.
 */
#include "lib/EnvironmentBuiltins.h"

#include "core/api/Builtin.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/Value.h"
#include "lib/CallArguments.h"
#include "lib/PrintEngine.h"
#include "platform/Shell.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

Value* NewString(InterpContext* cx, const char* text, size_t length) {
    Value* value = NewValue(TypeUndefined, 0);
    (void)AssignString(value, cx, text, length); // an undefined value always takes a string
    return value;
}

} // namespace

int BuiltinGetenv(InterpContext* cx) {
    PublishEnvironment();
    EnvironmentScope* scope = CurrentEnvironmentScope();
    if (ArgCount(cx) == 1) {
        const char* name = StringArg(cx, 0);
        if (!name)
            return 0;
        // An unknown name gives the integer 0, not a string, so a script can tell it from a
        // variable with empty text.
        const char* text = EnvironmentEntryText(name);
        if (text)
            ReturnValue(cx, NewString(cx, text, std::strlen(text)), ResultKind::New);
        else
            ReturnInt(cx, 0);
        return 0;
    }
    // Every name, then one null element.
    Value* names = NewValue(TypeByte, 2);
    int32_t count = 0;
    for (const char* entry : scope ? scope->entries : std::vector<char*>{}) {
        // The name is what precedes the first "=": "PATH=/bin" gives "PATH". Null entries and
        // entries starting with "=" are skipped without using up a row.
        const char* equals = entry ? std::strchr(entry, '=') : nullptr;
        if (!equals || equals == entry)
            continue;
        HeldValue row(ElementOf(names, count++, true));
        (void)AssignString(row.get(), cx, entry, static_cast<size_t>(equals - entry));
    }
    // The count is now one past the last name, or 0 if there was none.
    HeldValue last(ElementOf(names, count, true));
    ReleaseStorage(last.get());
    ReturnValue(cx, names, ResultKind::New);
    return 0;
}

int BuiltinPutenv(InterpContext* cx) {
    const char* given = StringArg(cx, 0);
    Value* value = given ? Arg(cx, 1) : nullptr;
    if (!value)
        return 0;
    if (!*given) {
        ReturnInt(cx, -1);
        return 0;
    }
    // A null value removes the variable: it is undefined below and not assigned again.
    bool remove = IsNull(value);
    const char* text = remove ? nullptr : StringArg(cx, 1);
    if (!remove && !text)
        return 0;
    std::string name = given;
    // Only ASCII letters are folded, so "path" and "PATH" name the same variable.
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    std::string copy = text ? text : ""; // the value may be the variable itself
    Value* variable = BindEnvironmentVariable(cx, name.c_str());
    if (!variable)
        return 0;
    // Undefining first clears the old type, so the string can be assigned whatever the variable
    // held.
    Undefine(variable);
    if (!remove && !AssignString(variable, cx, copy.c_str(), copy.size()))
        return 0;
    PublishEnvironment();
    ReturnInt(cx, 0);
    return 0;
}

int BuiltinESet(InterpContext* cx) {
    if (const char* name = StringArg(cx, 0)) {
        if (WriteEnvironmentFile(cx, std::string(name).c_str()))
            ReturnInt(cx, 1);
    }
    return 0;
}

int BuiltinSystem(InterpContext* cx) {
    std::string command;
    if (ArgCount(cx) == 1) {
        Value* first = Arg(cx, 0);
        if (!first)
            return 0;
        if (IsNull(first)) {
            ReturnInt(cx, CommandProcessorExists() ? 1 : 0);
            return 0;
        }
        // A lone argument is run as it stands, so percent signs in it are not taken as formats.
        const char* text = StringArg(cx, 0);
        if (!text)
            return 0;
        command = text;
    } else {
        const char* format = StringArg(cx, 0);
        CallArguments arguments(1);
        if (!format || !FormatOutput(cx, format, &arguments, &command))
            return 0;
    }
    PublishEnvironment();
    // Flushes all output streams, so text the script has already printed appears before the
    // command's output.
    std::fflush(nullptr);
    EnvironmentScope* scope = CurrentEnvironmentScope();
    ReturnInt(cx, RunCommand(command.c_str(), scope ? scope->entries.data() : nullptr));
    return 0;
}
