/*
 * Creates, links and destroys the contexts that calls run in, a chain joined by parent and child
 * pointers. A child starts out sharing its parent's tables, and its ownMask tells which it
 * replaces with its own and must later destroy. A parent records one child at a time, so contexts
 * have to go innermost first.
 */
#include "eval/InterpContext.h"

#include "driver/HostScreen.h"
#include "frontend/DefineTable.h"
#include "frontend/FunctionTable.h"
#include "frontend/Predefined.h"

InterpContext* CreateTopContext(HostScreen* screen) {
    auto* cx = new InterpContext{};
    cx->ownMask = OwnAll;
    cx->screen = screen;
    cx->defines = NewDefineTable(nullptr);
    cx->functions = NewFunctionTable(nullptr);
    DefinePredefinedConstants(cx->defines, screen->HostConstantName());
    return cx;
}

InterpContext* CreateChildContext(InterpContext* parent, FunctionDef* function, ArgList* args,
                                  uint32_t argCount, uint8_t ownMask) {
    auto* cx = new InterpContext{};
    cx->defines = parent->defines;
    cx->globals = parent->globals;
    cx->functions = parent->functions;
    cx->builtinGroups = parent->builtinGroups;
    cx->exitCallbacks = parent->exitCallbacks;
    cx->errorToken = parent->errorToken;
    cx->errorFile = parent->errorFile;
    cx->errorLine = parent->errorLine;
    cx->screen = parent->screen;
    cx->parent = parent;
    cx->function = function;
    cx->args = args;
    cx->argCount = argCount;
    cx->ownMask = ownMask;
    parent->child = cx;
    if (ownMask & OwnDefines)
        cx->defines = NewDefineTable(parent->defines);
    if (ownMask & OwnFunctions)
        cx->functions = NewFunctionTable(parent->functions);
    return cx;
}

void DestroyContext(InterpContext* cx) {
    if (cx->ownMask & OwnFunctions)
        DestroyFunctionTable(cx->functions);
    if (cx->ownMask & OwnDefines)
        DestroyDefineTable(cx->defines);
    // InnermostContext follows this pointer and would otherwise reach the deleted context.
    if (cx->parent)
        cx->parent->child = nullptr;
    delete cx;
}

InterpContext* InnermostContext(InterpContext* cx) {
    while (cx->child)
        cx = cx->child;
    return cx;
}

// The first outcome stands: after a request with code 3, one with code 0 changes nothing, and
// neither does a request made once an error is pending.
void RequestExit(InterpContext* cx, int32_t code) {
    if (cx->runState != RunState::Normal)
        return;
    cx->runState = RunState::Exit;
    cx->exitCode = code;
}
