// Context layering and the end of a context: exit callbacks newest first,
// with the run state cleared while they run and put back afterwards.
#include "support/EvalTestSupport.h"

#include "core/eval/ExitCallbacks.h"
#include "core/eval/Scope.h"
#include "core/frontend/DefineTable.h"

#include <vector>

namespace {

using InterpContextTest = EvalTest;

// A context that owns its tables finds the parent's names through them, in any case, but keeps its
// additions to itself. One created with 0 owns nothing and uses the very same tables as its
// parent.
TEST_F(InterpContextTest, OwnedTablesAreLayersOverTheParents) {
    Value* outer = Var("outer");
    InterpContext* run = CreateChildContext(cx, nullptr, nullptr, 0, OwnAll);
    EXPECT_EQ(cx->child, run);
    EXPECT_NE(run->globals, cx->globals);
    EXPECT_EQ(FindVariable(run->globals, "OUTER"), outer);
    Value* inner = AddVariable(run->globals, "inner");
    EXPECT_EQ(FindVariable(cx->globals, "inner"), nullptr);
    AddDefinition(run->defines, "ONLY_INNER", 10, "1", 1);
    EXPECT_NE(LookUpDefinition(run->defines, "_NTCON_"), nullptr);
    EXPECT_EQ(LookUpDefinition(cx->defines, "ONLY_INNER"), nullptr);

    InterpContext* call = CreateChildContext(run, nullptr, nullptr, 0, 0);
    EXPECT_EQ(call->globals, run->globals);
    EXPECT_EQ(call->defines, run->defines);
    EXPECT_EQ(call->exitCallbacks, run->exitCallbacks);
    EXPECT_EQ(InnermostContext(cx), call);
    EXPECT_EQ(FindVariable(call->globals, "inner"), inner);
    // The innermost context goes first; destroying it also clears the child pointer of its parent.
    DestroyContext(call);
    EXPECT_EQ(run->child, nullptr);
    DestroyContext(run);
    EXPECT_EQ(cx->child, nullptr);
}

// What the callbacks saw, in the order they ran, and the list that one of them adds to.
struct Trace {
    std::vector<int> order;
    std::vector<RunState> states;
    ExitCallbackList* list = nullptr;
};

// Callbacks reach the record through this pointer. It leads to a local of the test, which must set
// it before the callbacks run and resets it at the end.
Trace* trace = nullptr;

// The number as a template argument makes each callback a function of its own, so the datum can
// stay null.
template <int Number> void Record(InterpContext* cx, void* datum) {
    trace->order.push_back(Number);
    trace->states.push_back(cx->runState);
    // What a callback does to the run state does not change the outcome.
    if (Number == 1)
        RequestExit(cx, 7);
    // Added while the list is running, 4 is newer than the waiting 1 and so runs before it.
    if (Number == 2)
        AddExitCallback(trace->list, Record<4>, nullptr);
}

TEST_F(InterpContextTest, ExitCallbacksRunNewestFirstAndKeepTheOutcome) {
    Trace seen;
    trace = &seen;
    InterpContext* run = CreateChildContext(cx, nullptr, nullptr, 0, OwnAll);
    seen.list = run->exitCallbacks;
    InterpContext* call = CreateChildContext(run, nullptr, nullptr, 0, 0);
    AddExitCallback(call->exitCallbacks, Record<1>, nullptr);
    DestroyContext(call); // owns nothing: its callbacks belong to the run
    AddExitCallback(run->exitCallbacks, Record<2>, nullptr);
    AddExitCallback(run->exitCallbacks, Record<3>, nullptr);
    run->runState = RunState::Error;
    run->exitCode = 0;

    // Ending runs the callbacks and unlinks the context from its parent but leaves it readable, so
    // the checks below can look at it before DestroyContext.
    EndContext(run);
    // Added as 1, 2, 3: first 3 runs, then 2, which adds 4, then 4 and last 1.
    EXPECT_EQ(seen.order, (std::vector<int>{3, 2, 4, 1}));
    EXPECT_EQ(seen.states, std::vector<RunState>(4, RunState::Normal));
    // Callback 1 asked for exit code 7 while the state was cleared; the error and code 0 from
    // before are put back over that.
    EXPECT_EQ(run->runState, RunState::Error);
    EXPECT_EQ(run->exitCode, 0);
    EXPECT_EQ(cx->child, nullptr);
    EXPECT_EQ(cx->runState, RunState::Normal);
    DestroyContext(run);
    trace = nullptr;
}

TEST_F(InterpContextTest, RequestExitKeepsAPendingError) {
    RequestExit(cx, 3);
    EXPECT_EQ(cx->runState, RunState::Exit);
    EXPECT_EQ(cx->exitCode, 3);
    cx->runState = RunState::Error;
    // With an error pending, the request changes neither state nor code, so the 3 of the first
    // request stays.
    RequestExit(cx, 4);
    EXPECT_EQ(cx->runState, RunState::Error);
    EXPECT_EQ(cx->exitCode, 3);
}

} // namespace
