/*
 * Creates, links and ends the contexts that interpreted code runs in. A top context makes its own
 * tables, while a child starts from its parent's state and gets new tables, chained to the
 * parent's, for the bits set in ownMask. That same mask later tells EndContext what to release, so
 * it must match what the context really owns. Parent and child point at each other, which lets
 * InnermostContext walk down to the deepest running one.
 */
#include "core/eval/InterpContext.h"

#include "core/api/BuiltinGroups.h"
#include "core/eval/ExitCallbacks.h"
#include "core/eval/HostCalls.h"
#include "core/eval/LocalSlots.h"
#include "core/eval/Scope.h"
#include "core/frontend/DefineTable.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/Predefined.h"

InterpContext* CreateTopContext(HostScreen* screen) {
    auto* cx = new InterpContext{};
    cx->ownMask = OwnAll;
    cx->runState = RunState::Normal;
    cx->screen = screen;
    cx->defines = NewDefineTable(nullptr);
    cx->globals = NewScope(nullptr);
    cx->functions = NewFunctionTable(nullptr);
    cx->exitCallbacks = NewExitCallbackList(nullptr);
    cx->builtinGroups = nullptr;
    DefinePredefinedConstants(cx->defines, screen->HostConstantName());
    return cx;
}

InterpContext* CreateChildContext(InterpContext* parent, FunctionDef* function, ArgList* args,
                                  uint32_t argCount, uint8_t ownMask) {
    auto* cx = new InterpContext{};
    // Comes before the assignments below, which replace inherited fields with the child's own.
    InheritFromParent(cx, parent);
    cx->parent = parent;
    cx->function = function;
    cx->args = args;
    cx->argCount = argCount;
    cx->ownMask = ownMask;
    parent->child = cx;
    if (ownMask & OwnDefines)
        cx->defines = NewDefineTable(parent->defines);
    if (ownMask & OwnGlobals)
        cx->globals = NewScope(parent->globals);
    if (ownMask & OwnFunctions)
        cx->functions = NewFunctionTable(parent->functions);
    if (ownMask & OwnBuiltinGroups)
        StackBuiltinGroups(cx, parent);
    if (ownMask & OwnExitCallbacks)
        cx->exitCallbacks = NewExitCallbackList(parent->exitCallbacks);
    return cx;
}

void EndContext(InterpContext* cx) {
    if (cx->ownMask) {
        // Callbacks and group destructors run even after an error or an
        // exit, and whatever they do leaves the outcome of the run alone.
        RunState outcome = cx->runState;
        int32_t exitCode = cx->exitCode;
        if (cx->ownMask & OwnExitCallbacks) {
            // Callbacks need a Normal state: Evaluate fails in any other, and RequestExit ignores
            // the call. They also run before functions and globals are destroyed, since an atexit
            // datum is a FunctionDef to call.
            cx->runState = RunState::Normal;
            RunExitCallbacks(cx->exitCallbacks, cx);
            DestroyExitCallbackList(cx->exitCallbacks);
            cx->exitCallbacks = nullptr;
        }
        if (cx->ownMask & OwnBuiltinGroups) {
            // Reset again, as a callback may have left an exit or an error behind.
            cx->runState = RunState::Normal;
            ReleaseBuiltinGroups(cx);
        }
        if (cx->ownMask & OwnFunctions) {
            DestroyFunctionTable(cx->functions);
            cx->functions = nullptr;
        }
        if (cx->ownMask & OwnGlobals) {
            DestroyScope(cx->globals);
            cx->globals = nullptr;
        }
        if (cx->ownMask & OwnDefines) {
            DestroyDefineTable(cx->defines);
            cx->defines = nullptr;
        }
        // If the run ended with exit code 3 and a callback requests exit 5, exitCode is 5 here and
        // goes back to 3.
        cx->runState = outcome;
        cx->exitCode = exitCode;
        // A cleared mask makes a second call skip the releases, so DestroyContext also works on a
        // context already ended.
        cx->ownMask = 0;
    }
    if (cx->locals) {
        FreeLocalSlots(cx->locals);
        cx->locals = nullptr;
    }
    // The link is cleared only if it still names this context, so a newer child stays linked.
    if (cx->parent && cx->parent->child == cx)
        cx->parent->child = nullptr;
}

void DestroyContext(InterpContext* cx) {
    EndContext(cx);
    delete cx;
}

InterpContext* InnermostContext(InterpContext* cx) {
    while (cx->child)
        cx = cx->child;
    return cx;
}

void RequestExit(InterpContext* cx, int32_t code) {
    // The first outcome wins: a later exit cannot replace an error or an earlier exit code.
    if (cx->runState != RunState::Normal)
        return;
    cx->runState = RunState::Exit;
    cx->exitCode = code;
}
