/*
 * Runs a piece of source, given as text or as the command line of a script file, inside a child
 * context of the calling one. InterpretSource first settles which of the two it has, then builds
 * the child, compiles into it, runs the code outside functions and, if asked, a newly defined
 * main. Each stage runs only if the one before it left the run state normal, and the outcome ends
 * up in the exit code. The caller's locals and a set-aside global scope are laid over the contexts
 * before compiling and taken off again in the cleanup, which failed runs pass through too.
 */
#include "core/run/Interpret.h"

#include "base/HostRequests.h"
#include "base/Memory.h"
#include "base/Messages.h"
#include "base/ProgramLocation.h"
#include "core/eval/ArgList.h"
#include "core/eval/Call.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Scope.h"
#include "core/eval/Value.h"
#include "core/frontend/CommandLine.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/Predefined.h"
#include "core/frontend/Tokenizer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Stands for a compile error, a failure to set the startup variables and an error raised while
// running.
constexpr int ExitCodeOnError = 255;

// Gives a text run the same argument shape as a script run: _argc is 1 and _argv[0] is the program
// path. Array and string are both allocated here, so FreeArguments can release either kind of
// vector.
ArgumentVector ProgramPathOnly() {
    ArgumentVector arguments{1, static_cast<char**>(AllocateOrDie(sizeof(char*)))};
    arguments.strings[0] = CopyText(ProgramPath().c_str());
    return arguments;
}

// The caller's parameters and locals as aliases in a scope laid over the
// child's globals, so the code reads and writes them as globals.
Scope* CallerLocalsScope(InterpContext* child, InterpContext* caller) {
    FunctionDef* function = caller ? caller->function : nullptr;
    // Code outside functions is registered under a name that starts with ':', so such a caller
    // gets no alias scope, and neither does a function that is not script.
    if (!function || !function->isScript || function->name[0] == ':')
        return nullptr;
    Scope* scope = NewScope(child->globals);
    for (int32_t i = 0; i < function->localNameCount; ++i) {
        Value* value = nullptr;
        // localNames lists the parameters first and the other locals after them, while LocalSlot
        // counts from the first non-parameter. With 2 parameters, name 3 is therefore slot 1. A
        // parameter for which the call passed no argument has no value and gets no alias.
        if (i < function->parameterCount) {
            if (caller->locals && uint32_t(i) < caller->locals->argumentCount)
                value = caller->locals->arguments[i];
        } else {
            value = LocalSlot(caller, i - function->parameterCount);
        }
        if (value)
            AddAlias(scope, value, function->localNames[i]);
    }
    // From here on the child's global scope is the overlay, with the real globals as its parent.
    child->globals = scope;
    return scope;
}

// Takes the overlay off the child. Entries the scope owns are variables the run created there, so
// they move down to the real globals before the scope is destroyed. A null scope means none was
// laid.
void RemoveCallerLocalsScope(InterpContext* child, Scope* scope) {
    if (!scope)
        return;
    child->globals = scope->parent;
    MoveOwnedEntries(scope, scope->parent);
    DestroyScope(scope);
}

// _argc and _argv: the arguments, with the interpreter's own path one below
// the first.
void AddStartupVariables(InterpContext* child, const ArgumentVector& arguments, Value** argc,
                         Value** argv) {
    *argc = AddVariable(child->globals, "_argc");
    HeldValue count(NewIntValue(arguments.count));
    if (!Assign(*argc, child, count.get()))
        return;
    *argv = AddVariable(child->globals, "_argv");
    std::string program = ProgramPath();
    // With two arguments this sets elements -1, 0 and 1: the program path, then both arguments.
    // Each element is released before the result is tested, so a failed assignment does not keep
    // it.
    for (int i = -1; i < arguments.count; ++i) {
        const char* text = i < 0 ? program.c_str() : arguments.strings[i];
        Value* element = ElementOf(*argv, i, true);
        bool ok = AssignString(element, child, text, std::strlen(text));
        ReleaseValue(element);
        if (!ok)
            return;
    }
}

// Calls a run's function and turns its outcome into the exit code. A
// function that returns nothing leaves the code as it is.
bool RunFunction(InterpContext* child, FunctionDef* function, Value* argc, Value* argv,
                 int* exitCode) {
    ArgList list;
    // The code outside functions is called with a null argc and gets no arguments; main gets _argc
    // and _argv, in that order.
    if (argc) {
        PushArgument(&list, argc, false);
        PushArgument(&list, argv, false);
    }
    bool returned = CallFunction(function, child, &list, list.count);
    bool ok = true;
    switch (child->runState) {
    case RunState::Error:
        *exitCode = ExitCodeOnError;
        ok = false;
        break;
    // An exit counts as success, so ok stays true whatever the code is.
    case RunState::Exit: *exitCode = child->exitCode; break;
    case RunState::Normal:
        if (returned) {
            // A returned value is the last entry of the list, so it must be read before the list
            // is cleared. A result that is not a numeric scalar gives 0.
            Value* result = list.values[list.count - 1];
            *exitCode = IsNumericScalar(result) ? ScalarAsInteger(result) : 0;
        }
        break;
    }
    ClearArgList(&list);
    return ok;
}

} // namespace

bool InterpretSource(InterpContext* parent, const char* text, bool runMain, int flags,
                     InterpContext* caller, int* exitCode, bool endsProcess,
                     const ArgumentVector* given) {
    // Trimming edits the text in place, so it works on a copy.
    char* copy = CopyText(text);
    TrimBlanks(copy);
    // Keeps only the two bits that choose between file and text. Flags of 11 (file, text and load)
    // give 3, which leaves the choice to LooksLikeSourceFile.
    int mode = flags & (INTERP_FILE | INTERP_TEXT);

    ArgumentVector arguments{0, nullptr};
    if (mode != INTERP_TEXT) {
        arguments = SplitArguments(copy);
        if (mode == (INTERP_FILE | INTERP_TEXT)) {
            if (LooksLikeSourceFile(&arguments)) {
                mode = INTERP_FILE;
            } else {
                FreeArguments(&arguments);
                mode = INTERP_TEXT;
            }
        }
    }
    bool fileMode = mode == INTERP_FILE;
    // The given arguments stand for the text only when they name the same
    // file as its first word.
    if (fileMode && given && given->count > 0 &&
        std::strcmp(given->strings[0], arguments.strings[0]) == 0) {
        FreeArguments(&arguments);
        // Copied because the cleanup frees this vector, while the given one stays with the caller.
        arguments = CopyArguments(*given);
    }
    if (fileMode)
        AddDefaultExtension(&arguments);
    else
        arguments = ProgramPathOnly();

    Scope* setAsideGlobals = nullptr;
    if (flags & INTERP_NOINHERIT_GLOBAL) {
        // The swap must come before the child is created, as the child takes its view of the
        // globals from the parent.
        setAsideGlobals = parent->globals;
        parent->globals = NewScope(nullptr);
    }

    InterpContext* child = CreateChildContext(parent, nullptr, nullptr, 0, runMain ? OwnAll : 0);
    if (fileMode)
        parent->screen->ScriptFileStarted(child, arguments.strings[0]);
    Scope* callerLocals = CallerLocalsScope(child, caller);
    // Looked up before compiling, so that a main already visible from the parent can be told from
    // one this source defines. Without the comparison below, a script lacking a main would run the
    // parent's.
    FunctionDef* earlierMain = runMain ? FindFunction(parent, "main", false) : nullptr;

    std::string source = fileMode ? arguments.strings[0] : copy;
    bool ok = CompileSource(child, &source, fileMode);
    if (ok && fileMode) {
        FreeMemory(arguments.strings[0]);
        // CompileSource has replaced the name by the full path, and _argv[0] is to show that path,
        // so this comes before the startup variables are added.
        arguments.strings[0] = CopyText(source.c_str());
    }
    *exitCode = ok ? 0 : ExitCodeOnError;

    if (ok) {
        Value* argc = nullptr;
        Value* argv = nullptr;
        if (runMain)
            AddStartupVariables(child, arguments, &argc, &argv);
        if (child->runState != RunState::Normal) {
            *exitCode = ExitCodeOnError;
            ok = false;
        } else if (FunctionDef* global = FindFunction(child, GlobalInitializationName, false)) {
            ok = RunFunction(child, global, nullptr, nullptr, exitCode);
        }
        // An exit or error in the code outside functions skips main and keeps the exit code
        // already set.
        if (child->runState == RunState::Normal && runMain) {
            FunctionDef* main = FindFunction(child, "main", false);
            if (main && main != earlierMain)
                ok = RunFunction(child, main, argc, argv, exitCode);
        }
    }

    // Needed after a compile error too, since the compiler registers this function even then.
    RemoveFunction(child->functions, GlobalInitializationName);
    if (fileMode)
        parent->screen->ScriptFileEnded(child);
    FreeArguments(&arguments);
    // Must precede DestroyContext, because it puts the child's own globals pointer back.
    RemoveCallerLocalsScope(child, callerLocals);
    if (endsProcess && (child->ownMask & OwnFunctions))
        LeaveToProcessExit(child->functions);
    DestroyContext(child);
    if (setAsideGlobals) {
        // What a loaded run defined stays in the calling run.
        MoveOwnedEntries(parent->globals, setAsideGlobals);
        DestroyScope(parent->globals);
        parent->globals = setAsideGlobals;
    }
    FreeMemory(copy);
    // A quit request ends every enclosing run as well.
    if (QuitRequested())
        RequestExit(parent, 255);
    return ok;
}
