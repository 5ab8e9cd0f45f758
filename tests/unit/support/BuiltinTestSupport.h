// Shared pieces of the builtin library's unit tests: calls of a bound builtin
// in a call context of their own, on the leak-checked top context.
#pragma once

#include "core/api/Builtin.h"
#include "support/EvalTestSupport.h"

#include <initializer_list>
#include <string>

struct ArgList;

class BuiltinTest : public EvalTest {
protected:
    // A call context for `def` under the top context whose arguments are
    // `args`, borrowed as variables are.
    InterpContext* BeginCall(FunctionDef* def, std::initializer_list<Value*> args);
    // Destroys the call context, its argument list and a result it made.
    void EndCall(InterpContext* call);
    // BeginCall, CallBuiltin, and the integer result (-1 for none); the
    // context is ended.
    int32_t CallForInt(FunctionDef* def, std::initializer_list<Value*> args);

    // The messages written so far, each cut at its line end, in order.
    std::string Messages() const;

private:
    ArgList* args_ = nullptr;
};
