// Finding builtins by name: binding on first lookup, hiding by script
// functions, the order of the groups, and the argument count check.
#include "support/BuiltinTestSupport.h"

#include "core/api/BuiltinGroups.h"
#include "core/frontend/FunctionTable.h"

#include "core/eval/ArgList.h"

namespace {

// Counts the runs of BuiltinTestSum, so that a test can tell a refused call from one whose handler
// ran. It outlives a single test, so SetUp sets it back to zero.
int handlerRuns = 0;

// Adds up its arguments. The first one that is not a whole number ends it early without a result,
// the error having been raised by CheckedArg.
int BuiltinTestSum(InterpContext* cx) {
    ++handlerRuns;
    int32_t sum = 0;
    for (uint32_t i = 0; i < ArgCount(cx); ++i) {
        Value* value = CheckedArg(cx, i, ArgCheck::Whole);
        if (!value)
            return 0;
        sum += ScalarAsInteger(value);
    }
    ReturnInt(cx, sum);
    return 0;
}

int BuiltinTestFirst(InterpContext* cx) {
    ReturnInt(cx, 1);
    return 0;
}

int BuiltinTestSecond(InterpContext* cx) {
    ReturnInt(cx, 2);
    return 0;
}

// TestSum and TestAny share a handler and differ only in the counts they allow, 1 to 3 against any
// number, which keeps the count check apart from the handler. TestTwin is also in the second
// table, with another result.
constexpr BuiltinEntry FirstTestBuiltins[] = {
    {"TestSum", BuiltinTestSum, 1, 3},
    {"TestAny", BuiltinTestSum, 0, NoUpperBound},
    {"TestTwin", BuiltinTestFirst, 0, 0},
    {nullptr, nullptr, 0, 0},
};

constexpr BuiltinEntry SecondTestBuiltins[] = {
    {"TestTwin", BuiltinTestSecond, 0, 0},
    {nullptr, nullptr, 0, 0},
};

class BuiltinLookupTest : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        handlerRuns = 0;
        RegisterGroup(cx, FirstTestBuiltins, nullptr, nullptr);
    }
};

// Registering a group binds nothing; the function table fills on demand. The lookup ignores case
// but stores the spelling of the row, and a second lookup finds the bound entry without adding
// another.
TEST_F(BuiltinLookupTest, FirstLookupBindsTheRowUnderItsOwnSpelling) {
    EXPECT_TRUE(cx->functions->entries.empty());
    FunctionDef* def = FindFunction(cx, "TESTSUM", true);
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->name, "TestSum");
    EXPECT_EQ(def->isScript, 0);
    EXPECT_EQ(def->entry, &FirstTestBuiltins[0]);
    EXPECT_EQ(def->groupState, nullptr);
    ASSERT_EQ(cx->functions->entries.size(), 1u);
    EXPECT_EQ(FindFunction(cx, "testsum", true), def);
    EXPECT_EQ(cx->functions->entries.size(), 1u);
    EXPECT_EQ(host.output, "");
}

// A failed lookup must not leave an entry behind. The last argument decides whether it also raises
// the error or just returns null.
TEST_F(BuiltinLookupTest, UnknownNameIs1403OnlyWhenAsked) {
    EXPECT_EQ(FindFunction(cx, "NoSuchThing", false), nullptr);
    EXPECT_EQ(cx->runState, RunState::Normal);
    EXPECT_EQ(FindFunction(cx, "NoSuchThing", true), nullptr);
    EXPECT_EQ(Messages(), "1403: Could not locate function \"NoSuchThing\".\n");
    EXPECT_TRUE(cx->functions->entries.empty());
}

// The function table is searched before the groups, so a script function registered first keeps
// the builtin from being bound at all.
TEST_F(BuiltinLookupTest, ScriptFunctionHidesTheBuiltinBeforeAndAfterBinding) {
    FunctionDef* script = RegisterFunction(cx, NewScriptFunction(nullptr), "testsum", true);
    EXPECT_EQ(FindFunction(cx, "TestSum", true), script);

    // A builtin already bound is replaced by a later definition.
    FunctionDef* bound = FindFunction(cx, "TestTwin", true);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->isScript, 0);
    FunctionDef* replacement = RegisterFunction(cx, NewScriptFunction(nullptr), "TESTTWIN", true);
    EXPECT_EQ(FindFunction(cx, "TestTwin", true), replacement);
    // One entry for each name: the script's TestTwin took the place of the builtin and was not
    // added beside it.
    EXPECT_EQ(cx->functions->entries.size(), 2u);

    // Without the script function the builtin comes back, bound afresh.
    RemoveFunction(cx->functions, "testtwin");
    FunctionDef* again = FindFunction(cx, "TestTwin", true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->isScript, 0);
}

// Both groups have a TestTwin. The result 2 and the entry's address both show that the row of the
// later group was bound.
TEST_F(BuiltinLookupTest, GroupRegisteredLastIsSearchedFirst) {
    RegisterGroup(cx, SecondTestBuiltins, nullptr, nullptr);
    FunctionDef* twin = FindFunction(cx, "TestTwin", true);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->entry, &SecondTestBuiltins[0]);
    EXPECT_EQ(CallForInt(twin, {}), 2);
}

// TestSum allows 1 to 3 arguments, so 0 and 4 lie just outside. The count is checked before the
// handler is entered, and the helper then gives -1, which no sum of ones can be. Both ends of the
// range, 1 and 3, must run.
TEST_F(BuiltinLookupTest, CountOutsideTheRangeIs5001AndTheHandlerDoesNotRun) {
    FunctionDef* sum = FindFunction(cx, "TestSum", true);
    Value* one = Lit("1");
    EXPECT_EQ(CallForInt(sum, {}), -1);
    EXPECT_EQ(CallForInt(sum, {one, one, one, one}), -1);
    EXPECT_EQ(handlerRuns, 0);
    EXPECT_EQ(Messages(), "5001: Invalid parameter count 0 passed to function \"TestSum\".\n"
                          "5001: Invalid parameter count 4 passed to function \"TestSum\".\n");
    EXPECT_EQ(CallForInt(sum, {one}), 1);
    EXPECT_EQ(CallForInt(sum, {one, one, one}), 3);
    EXPECT_EQ(handlerRuns, 2);
}

TEST_F(BuiltinLookupTest, NoUpperBoundAcceptsAnyCount) {
    FunctionDef* any = FindFunction(cx, "testany", true);
    Value* one = Lit("1");
    EXPECT_EQ(CallForInt(any, {}), 0);
    InterpContext* call = BeginCall(any, {one, one, one, one, one, one, one, one, one, one});
    // Pushes 30 more onto the ten from BeginCall. PushArgument gets just the argument list, so the
    // call's own count has to be set to 40 by hand, or the handler would stop too early.
    for (int i = 0; i < 30; ++i)
        PushArgument(call->args, one, false);
    call->argCount = 40;
    CallBuiltin(any, call);
    ASSERT_NE(call->result, nullptr);
    EXPECT_EQ(ScalarAsInteger(call->result), 40);
    EndCall(call);
    EXPECT_EQ(host.output, "");
}

// The state is only compared as an address and never read, so a pointer to a local int will do.
// BeginCall leaves it unset; CallBuiltin copies it from the definition into the call.
TEST_F(BuiltinLookupTest, CallingBindsTheRowsGroupStateToTheCall) {
    int marker = 0;
    auto* state = reinterpret_cast<GroupState*>(&marker);
    FunctionDef* def = FindFunction(cx, "TestSum", true);
    def->groupState = state;
    InterpContext* call = BeginCall(def, {Lit("5")});
    EXPECT_EQ(GroupStateOf(call), nullptr);
    CallBuiltin(def, call);
    EXPECT_EQ(GroupStateOf(call), state);
    EndCall(call);
}

} // namespace
