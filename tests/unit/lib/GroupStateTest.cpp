// Group states: built per run that owns its groups from the parent's state,
// bound to the builtins looked up there, and released newest group first
// with a clean run state that the run's outcome survives.
#include "support/BuiltinTestSupport.h"

#include "core/eval/Scope.h"
#include "core/frontend/FunctionTable.h"
#include "lib/GroupTables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What a test group keeps: how many runs lie between it and the run that
// registered the group.
struct CountedState {
    char label;
    int generation;
};

std::vector<std::string>* events = nullptr;

CountedState* Counted(GroupState* state) { return reinterpret_cast<CountedState*>(state); }

std::string Event(const char* what, const CountedState* state, const char* suffix = "") {
    return std::string(what) + ' ' + state->label + std::to_string(state->generation) + suffix;
}

template <char Label> GroupState* BuildCounted(InterpContext* cx, GroupState* parentState) {
    auto* state = new CountedState{Label, parentState ? Counted(parentState)->generation + 1 : 0};
    events->push_back(Event("build", state));
    return reinterpret_cast<GroupState*>(state);
}

template <char Label> void EndCounted(InterpContext* cx, GroupState* state) {
    events->push_back(
        Event("end", Counted(state), cx->runState == RunState::Normal ? " normal" : " pending"));
    // Whatever a destructor does to the run state, the next one starts clean.
    RequestExit(cx, 5);
    delete Counted(state);
}

int BuiltinTestGeneration(InterpContext* cx) {
    ReturnInt(cx, Counted(GroupStateOf(cx))->generation);
    return 0;
}

constexpr BuiltinEntry StateTestBuiltins[] = {
    {"TestGeneration", BuiltinTestGeneration, 0, 0},
    {nullptr, nullptr, 0, 0},
};

constexpr BuiltinEntry OtherTestBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};

std::vector<const BuiltinEntry*> Tables(const InterpContext* cx) {
    std::vector<const BuiltinEntry*> tables;
    for (const BuiltinGroup* group = cx->builtinGroups; group; group = group->next)
        tables.push_back(group->table);
    return tables;
}

class GroupStateTest : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        events = &seen;
        // A run of its own, so that the test groups end within the test.
        run = CreateChildContext(cx, nullptr, nullptr, 0, OwnAll);
        RegisterGroup(run, StateTestBuiltins, BuildCounted<'A'>, EndCounted<'A'>);
        RegisterGroup(run, OtherTestBuiltins, BuildCounted<'B'>, EndCounted<'B'>);
    }
    void TearDown() override {
        if (run)
            DestroyContext(run);
        events = nullptr;
        BuiltinTest::TearDown();
    }

    std::vector<std::string> seen;
    InterpContext* run = nullptr;
};

TEST_F(GroupStateTest, RegistrationBuildsTheStateAtOnce) {
    EXPECT_EQ(seen, (std::vector<std::string>{"build A0", "build B0"}));
    FunctionDef* def = FindFunction(run, "TestGeneration", true);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(Counted(def->groupState)->generation, 0);
}

TEST_F(GroupStateTest, NestedRunBuildsEachGroupFromTheParentsStateInReverseOrder) {
    seen.clear();
    InterpContext* nested = CreateChildContext(run, nullptr, nullptr, 0, OwnAll);
    // The parent's list is walked from its newest group.
    EXPECT_EQ(seen, (std::vector<std::string>{"build B1", "build A1"}));
    std::vector<const BuiltinEntry*> reversed = Tables(run);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Tables(nested), reversed);

    // A call shares its run's groups and builds nothing.
    FunctionDef* def = FindFunction(nested, "TestGeneration", true);
    InterpContext* call = CreateChildContext(nested, def, nullptr, 0, 0);
    EXPECT_EQ(call->builtinGroups, nested->builtinGroups);
    CallBuiltin(def, call);
    ASSERT_NE(call->result, nullptr);
    EXPECT_EQ(ScalarAsInteger(call->result), 1);
    ReleaseValue(call->result);
    DestroyContext(call);
    EXPECT_EQ(seen.size(), 2u);

    seen.clear();
    nested->runState = RunState::Error;
    EndContext(nested);
    // Newest first in the nested list, each with the run state Normal.
    EXPECT_EQ(seen, (std::vector<std::string>{"end A1 normal", "end B1 normal"}));
    EXPECT_EQ(nested->runState, RunState::Error);
    EXPECT_EQ(nested->builtinGroups, nullptr);
    DestroyContext(nested);

    // The parent's groups are untouched, and end in their own order.
    seen.clear();
    EXPECT_EQ(CallForInt(FindFunction(run, "TestGeneration", true), {}), 0);
    DestroyContext(run);
    run = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"end B0 normal", "end A0 normal"}));
}

TEST_F(GroupStateTest, RunThatOnlyLoadsSharesTheGroups) {
    seen.clear();
    InterpContext* load = CreateChildContext(run, nullptr, nullptr, 0, 0);
    EXPECT_EQ(load->builtinGroups, run->builtinGroups);
    DestroyContext(load);
    EXPECT_TRUE(seen.empty());
}

TEST_F(GroupStateTest, EachRunStartsLittleEndianInItsOwnGlobals) {
    Value* outer = FindLocalVariable(run->globals, "_BigEndianMode");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(Describe(outer), "0");
    Set(outer, Lit("1"));
    InterpContext* nested = CreateChildContext(run, nullptr, nullptr, 0, OwnAll);
    Value* inner = FindLocalVariable(nested->globals, "_BigEndianMode");
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, outer);
    EXPECT_EQ(Describe(inner), "0");
    DestroyContext(nested);
    EXPECT_EQ(Describe(outer), "1");
}

} // namespace
