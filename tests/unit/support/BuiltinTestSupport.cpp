/*
 * Runs one builtin at a time in a child context of the fixture's top context. BeginCall parks the
 * argument list in args_ and EndCall frees it, so each BeginCall needs its EndCall before the next
 * one.
 */
#include "support/BuiltinTestSupport.h"

#include "core/eval/ArgList.h"

InterpContext* BuiltinTest::BeginCall(FunctionDef* def, std::initializer_list<Value*> args) {
    args_ = NewArgList();
    for (Value* value : args)
        PushArgument(args_, value, false);
    return CreateChildContext(cx, def, args_, static_cast<uint32_t>(args.size()), 0);
}

void BuiltinTest::EndCall(InterpContext* call) {
    // Must come before DestroyContext, since the result is reached through the call; a result not
    // marked New is left alone.
    if (call->result && call->resultKind == ResultKind::New)
        ReleaseValue(call->result);
    DestroyContext(call);
    FreeArgList(args_);
    args_ = nullptr;
}

int32_t BuiltinTest::CallForInt(FunctionDef* def, std::initializer_list<Value*> args) {
    InterpContext* call = BeginCall(def, args);
    CallBuiltin(def, call);
    int32_t number = call->result ? ScalarAsInteger(call->result) : -1;
    EndCall(call);
    return number;
}

std::string BuiltinTest::Messages() const {
    // The console form wraps each message in "\n\r" ... "\n\r\a\a".
    std::string lines;
    // A newline counts only after text: "\n\rA\n\r\a\a\n\rB\n\r\a\a" becomes "A\nB\n".
    for (char c : host.output) {
        if (c == '\n')
            lines += lines.empty() || lines.back() == '\n' ? "" : "\n";
        else if (c != '\r' && c != '\a')
            lines += c;
    }
    return lines;
}
