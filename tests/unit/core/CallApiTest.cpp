// Calls made from C++ (as builtins and hosts make them) and the runs of the
// Interpret entry.
#include "support/CaseNames.h"
#include "support/RunSupport.h"

#include "core/api/Builtin.h"
#include "core/eval/ArgList.h"
#include "core/eval/Call.h"
#include "core/eval/Scope.h"
#include "core/frontend/FunctionTable.h"
#include "core/run/Interpret.h"

namespace {

// A builtin that runs code in a nested run which sees its caller's locals,
// as Interpret does without INTERP_NOINHERIT_LOCAL.
int NestedRun(InterpContext* cx) {
    int exitCode = 0;
    // Passing cx->parent, the context of the script function that called the builtin, is what
    // makes its v and p visible to the code.
    InterpretSource(cx, "v = v * 10; p = p + 100; fresh = 1;", true, INTERP_TEXT, cx->parent,
                    &exitCode);
    ReturnInt(cx, exitCode);
    return 0;
}

// The function definition keeps only a pointer to this entry, so it has static storage.
constexpr BuiltinEntry NestedRunEntry = {"nested", NestedRun, 0, 0};

TEST_F(RunTest, ANestedRunSeesTheCallersLocals) {
    auto* def = new FunctionDef{};
    def->entry = &NestedRunEntry;
    RegisterFunction(cx, def, "nested", false);
    // f(y) starts with v = 2 and p as y itself, which is 1. The nested run makes v 20 and p 101,
    // so f returns 121 and y is left at 101.
    ASSERT_TRUE(Run("f(p) { v = 2; nested(); return v + p; } y = 1; x = f(y);")) << host.output;
    EXPECT_EQ(Show("x"), "121");
    EXPECT_EQ(Show("y"), "101") << "the parameter is the caller's variable";
    EXPECT_EQ(Show("fresh"), "missing") << "the nested run's own globals end with it";
}

TEST_F(RunTest, CallWithListPassesHandlesAndReturnsTheResult) {
    ASSERT_TRUE(Run("add(a, b, c) { a = 9; return b + c; } x = 1;")) << host.output;
    FunctionDef* add = FindFunction(cx, "add", false);
    ASSERT_NE(add, nullptr);
    for (int round = 0; round < 3; ++round) { // lists are recycled
        ArgList* list = NewArgList();
        // The flag is false for a variable that lives on and true for values made just for this
        // call.
        PushArgument(list, Global("x"), false);
        PushArgument(list, NewIntValue(2), true);
        PushArgument(list, NewIntValue(round), true);
        Value* result = nullptr;
        EXPECT_TRUE(CallWithList(&result, list, add, cx)) << host.output;
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Describe(result), std::to_string(2 + round));
        EXPECT_EQ(Global("x")->Bindings(), 1) << "the call's binding is dropped again";
        FreeArgList(list);
    }
    // The assignment a = 9 in the callee went through the handle to x itself.
    EXPECT_EQ(Show("x"), "9");
}

// The code is appended to the common script and also names the test; runs tells whether the whole
// script should succeed.
struct BindingCase {
    const char* code;
    bool runs;
};

class CallBindingTest : public RunTest, public ::testing::WithParamInterface<BindingCase> {};

// A script call binds its arguments for as long as it runs, temporaries as
// they are made and variables as the call starts; whether it returns, fails
// in a later argument or fails in its body, the variables it was given keep
// only their own binding and every temporary goes (the fixture counts them).
TEST_P(CallBindingTest, VariablesKeepOnlyTheirOwnBinding) {
    const BindingCase& c = GetParam();
    // bad fails in its body by dividing by zero, and missing is never assigned, so using it fails
    // too. The definitions and assignments come first, so x and t exist even when the case's own
    // code fails.
    std::string code = std::string("f(a, b, c) { return a; } bad(a, b) { return a / 0; } "
                                   "x = 1; t = \"ab\"; ") +
                       c.code;
    EXPECT_EQ(Run(code), c.runs) << code << "\n" << host.output;
    for (const char* name : {"x", "t"}) {
        ASSERT_NE(Global(name), nullptr) << name;
        EXPECT_EQ(Global(name)->Bindings(), 1) << name << " after " << c.code;
    }
}

// The failing cases stop at different points: in the last argument, with earlier ones already
// bound; in an inner call, while the outer list is half filled; and in the callee's body. Those
// with g do the same with a local and a parameter in place of globals.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallBindingTest,
    ::testing::Values(BindingCase{"y = f(x, x + 1, t);", true},
                      BindingCase{"y = f(x + 1, 2, 3) + f(=x, =t, 1);", true},
                      BindingCase{"g(p) { l = p; return f(l, p, l + 1); } y = g(x);", true},
                      BindingCase{"y = f(x, t, 1 / 0);", false},
                      BindingCase{"y = f(x + 1, t, missing + 1);", false},
                      BindingCase{"y = f(x, 2, );", false},
                      BindingCase{"g(p) { l = p; return f(l, 1, 1 / 0); } y = g(x);", false},
                      BindingCase{"y = f(x, f(t, x, 1 / 0), 1);", false},
                      BindingCase{"y = bad(x, t);", false},
                      BindingCase{"y = f(bad(x + 1, t), x, 1);", false}),
    NamedBy<&BindingCase::code>());

TEST_F(RunTest, ManyArgumentsOutgrowTheInlineList) {
    // Returning the tenth argument shows that the values past the inline room arrive in their
    // places.
    ASSERT_TRUE(Run("last(a, b, c, d, e, f, g, h, i, j) { return j; } x = last(1, 2, 3, 4, 5, "
                    "6, 7, 8, 9, 10);"))
        << host.output;
    EXPECT_EQ(Show("x"), "10");
}

TEST_F(RunTest, AVoidCallGivesNoResult) {
    ASSERT_TRUE(Run("nothing() { }")) << host.output;
    ArgList* list = NewArgList();
    // Starts as a real value, so the null afterwards shows that the call itself cleared it.
    Value* result = Keep(NewIntValue(1));
    EXPECT_TRUE(CallWithList(&result, list, FindFunction(cx, "nothing", false), cx));
    EXPECT_EQ(result, nullptr);
    FreeArgList(list);
}

TEST_F(RunTest, AnErrorInTheCalleeBecomesTheCallers) {
    ASSERT_TRUE(Run("bad() { return missing + 1; }")) << host.output;
    ArgList* list = NewArgList();
    Value* result = nullptr;
    // Loading bad succeeded, as its body had not run yet. The call reports failure by returning
    // false and also leaves the error state on the calling context; the list is still the caller's
    // to free.
    EXPECT_FALSE(CallWithList(&result, list, FindFunction(cx, "bad", false), cx));
    EXPECT_EQ(cx->runState, RunState::Error);
    FreeArgList(list);
}

TEST_F(RunTest, ANestedRunSeesTheCallingRunsGlobalsUnlessTold) {
    ASSERT_TRUE(Run("g = 4;")) << host.output;
    int exitCode = 0;
    // The value returned at the top level becomes the exit code: 4 + 1 gives 5. With
    // INTERP_NOINHERIT_GLOBAL the same code finds no g, fails, and gives 255.
    EXPECT_TRUE(InterpretSource(cx, "return g + 1;", true, INTERP_TEXT, nullptr, &exitCode));
    EXPECT_EQ(exitCode, 5);
    EXPECT_FALSE(InterpretSource(cx, "return g + 1;", true, INTERP_TEXT | INTERP_NOINHERIT_GLOBAL,
                                 nullptr, &exitCode));
    EXPECT_EQ(exitCode, 255);
    EXPECT_EQ(Show("g"), "4") << "the calling run's globals are put back";
}

TEST_F(RunTest, ARunCallsOnlyItsOwnMain) {
    int exitCode = 0;
    ASSERT_TRUE(Run("main() { return 7; }")) << host.output;
    // The loaded main is the calling run's: a nested run does not call it.
    EXPECT_TRUE(InterpretSource(cx, "return 2;", true, INTERP_TEXT, nullptr, &exitCode));
    EXPECT_EQ(exitCode, 2);
    // A run's own main is called after its top-level code, even past a return there, and its value
    // replaces the code: 8 instead of 2.
    EXPECT_TRUE(InterpretSource(cx, "main() { return 8; } return 2;", true, INTERP_TEXT, nullptr,
                                &exitCode));
    EXPECT_EQ(exitCode, 8);
    EXPECT_TRUE(InterpretSource(cx, "main() { } return 6;", true, INTERP_TEXT, nullptr, &exitCode));
    EXPECT_EQ(exitCode, 6) << "a main without a value keeps the code";
}

TEST_F(RunTest, ALoadedRunsFunctionsStayCallable) {
    int exitCode = 0;
    // The third argument is false here, where the other nested runs pass true. With it, twice and
    // base outlast the run that made them, so the next one can compute 5 * 2.
    ASSERT_TRUE(InterpretSource(cx, "twice(n) { return n * 2; } base = 5;", false, INTERP_TEXT,
                                nullptr, &exitCode));
    ASSERT_TRUE(Run("x = twice(base);")) << host.output;
    EXPECT_EQ(Show("x"), "10");
}

} // namespace
