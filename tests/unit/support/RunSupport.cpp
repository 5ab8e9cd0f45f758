/*
 * Runs code in the fixture's top context and looks up the globals and output it leaves there; runs
 * within one test share both.
 */
#include "support/RunSupport.h"

#include "core/eval/Scope.h"
#include "core/run/Interpret.h"

bool RunTest::Run(const std::string& code, int* exitCode) {
    int code_ = 0;
    bool ok = InterpretSource(cx, code.c_str(), false, INTERP_TEXT, nullptr, &code_);
    if (exitCode)
        *exitCode = code_;
    return ok;
}

Value* RunTest::Global(const char* name) { return FindVariable(cx->globals, name); }

std::string RunTest::Show(const char* name) {
    Value* value = Global(name);
    return value ? Describe(value) : "missing";
}

int RunTest::Occurrences(const std::string& text) const {
    int count = 0;
    // Advancing by one counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = host.output.find(text); at != std::string::npos;
         at = host.output.find(text, at + 1))
        ++count;
    return count;
}
