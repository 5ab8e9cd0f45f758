// va_lists: which values have a va_list's shape, and when the registry
// still ties a list's token to its call: only while that very call runs.
#include "support/BuiltinTestSupport.h"
#include "support/CaseNames.h"

#include "core/eval/ArgList.h"
#include "lib/VaList.h"

#include <cstring>

namespace {

struct ShapeCase {
    const char* literal; // a value made from this literal
    int32_t offset;      // then seen from this position
    bool shape;
};

class VaListShapeTest : public BuiltinTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(VaListShapeTest, NeedsEightBytesFromItsPosition) {
    const ShapeCase& c = GetParam();
    Value* value = Keep(NewValue(TypeUndefined, 0));
    Set(value, Lit(c.literal));
    // Position 0 uses the value itself; other positions go through an element of it, so the check
    // has to count the bytes left from there and not the whole size.
    Value* seen = c.offset ? Keep(ElementOf(value, c.offset, false)) : value;
    EXPECT_EQ(HasVaListShape(seen), c.shape) << c.literal << " at " << c.offset;
}

// The string "123456789" takes ten bytes with its zero: from position 2 eight remain, which is
// enough, and from position 3 only seven. The brace list has eight elements and is refused, so the
// number of elements alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    Shapes, VaListShapeTest,
    ::testing::Values(ShapeCase{"\"1234567\"", 0, true}, // seven characters and the zero
                      ShapeCase{"\"123456\"", 0, false}, ShapeCase{"\"123456789\"", 2, true},
                      ShapeCase{"\"123456789\"", 3, false},
                      ShapeCase{"{1,2,3,4,5,6,7,8}", 0, false}, ShapeCase{"7", 0, false}),
    NamedBy<&ShapeCase::literal>());

TEST_F(BuiltinTest, VaListShapeNeedsElementZeroStoredAndOneDimension) {
    Value* bytes = Keep(NewValue(TypeUndefined, 0));
    Set(bytes, Lit("\"123456789\""));
    SetSpan(bytes, 1, 8); // elements 1 to 8: nine bytes, but none at 0
    EXPECT_FALSE(HasVaListShape(bytes));
    Value* rows = Keep(NewValue(TypeByte, 2));
    // Nine elements from 0 to 8 in the first dimension would be enough, which leaves the second
    // dimension as the reason for the refusal.
    SetSpan(rows, 0, 8);
    EXPECT_FALSE(HasVaListShape(rows));
}

// A call context under the top context, as CallFunction makes one, with a
// builtin's context under it.
class VaListRegistryTest : public BuiltinTest {
protected:
    // The base SetUp goes first because cx is needed here. The call gets its arguments, count and
    // serial before the builtin's context is put under it, giving the parent chain builtin, call,
    // cx that the tests rely on.
    void SetUp() override {
        BuiltinTest::SetUp();
        args = NewArgList();
        PushArgument(args, Keep(NewIntValue(10)), false);
        PushArgument(args, Keep(NewIntValue(20)), false);
        call = Nested(cx);
        call.args = args;
        call.argCount = 2;
        call.callSerial = 0xFFFF0001u;
        builtin = Nested(&call);
    }
    // Clears cx->child before the base takes cx down, so no child is reachable from it then; call
    // and builtin are plain members of this fixture.
    void TearDown() override {
        FreeArgList(args);
        cx->child = nullptr;
        BuiltinTest::TearDown();
    }
    // Leaves everything else zero and links upward only: the parent's child pointer is not set.
    // The parent must stay in place while the result is in use, since its address is kept.
    InterpContext Nested(InterpContext* parent) {
        InterpContext nested{};
        nested.screen = parent->screen;
        nested.parent = parent;
        nested.runState = RunState::Normal;
        return nested;
    }

    ArgList* args = nullptr;
    InterpContext call{};
    InterpContext builtin{};
};

TEST_F(VaListRegistryTest, ReadsBackWhileTheCallRuns) {
    Value* list = Var("ap");
    ASSERT_TRUE(StartVaList(&builtin, list, &call, 1));
    VaCursor cursor;
    ASSERT_TRUE(ReadVaList(&builtin, list, &cursor));
    EXPECT_EQ(cursor.call, &call);
    // Index 1 is the second argument, so offset 0 from this cursor reads 20.
    EXPECT_EQ(cursor.index, 1u);
    EXPECT_EQ(Int(VaArgument(&builtin, cursor, 0)), 20);
    // Sets an absolute index: after moving to 0 the list yields 10, where a step of 0 from index 1
    // would yield 20 again. The cursor has to be read anew to see the move.
    MoveVaList(list, 0);
    ASSERT_TRUE(ReadVaList(&builtin, list, &cursor));
    EXPECT_EQ(Int(VaArgument(&builtin, cursor, 0)), 10);
    EXPECT_EQ(builtin.runState, RunState::Normal);
    ForgetVaList(list);
}

TEST_F(VaListRegistryTest, RefusesALaterCallInTheSamePlace) {
    Value* list = Var("ap");
    ASSERT_TRUE(StartVaList(&builtin, list, &call, 0));
    // The address of the call still matches, so the serial is what tells the two calls apart.
    call.callSerial += 1; // the same context record, another call
    VaCursor cursor;
    EXPECT_FALSE(ReadVaList(&builtin, list, &cursor));
    EXPECT_NE(Messages().find("5108"), std::string::npos);
}

TEST_F(VaListRegistryTest, RefusesFromOutsideTheCall) {
    Value* list = Var("ap");
    ASSERT_TRUE(StartVaList(&builtin, list, &call, 0));
    // A sibling of the call under cx: going up its parents does not meet the call that the list
    // belongs to.
    InterpContext elsewhere = Nested(cx);
    VaCursor cursor;
    EXPECT_FALSE(ReadVaList(&elsewhere, list, &cursor));
    EXPECT_NE(Messages().find("5108"), std::string::npos);
    ForgetVaList(list);
}

TEST_F(VaListRegistryTest, RefusesAfterForgetting) {
    Value* list = Var("ap");
    Value* copy = Var("copy");
    ASSERT_TRUE(StartVaList(&builtin, list, &call, 0));
    // Gives the copy eight bytes of its own, into which the token is then copied. The copy reads
    // as well as the original, so the registry goes by the bytes and not by the Value that holds
    // them.
    Set(copy, Lit("\"1234567\""));
    std::memcpy(ElementAddress(copy, 0), ElementAddress(list, 0), VaListSize);
    VaCursor cursor;
    ASSERT_TRUE(ReadVaList(&builtin, copy, &cursor));
    ForgetVaList(list);
    // Forgetting through one list ends the token itself, and with it the copies.
    EXPECT_FALSE(ReadVaList(&builtin, copy, &cursor));
}

TEST_F(VaListRegistryTest, IndexBeyondTheArgumentsIs5109) {
    Value* list = Var("ap");
    // Index 2 is one past the last of two arguments. Starting and reading the list still succeed;
    // the error comes when an argument is fetched.
    ASSERT_TRUE(StartVaList(&builtin, list, &call, 2));
    VaCursor cursor;
    ASSERT_TRUE(ReadVaList(&builtin, list, &cursor));
    EXPECT_EQ(VaArgument(&builtin, cursor, 0), nullptr);
    EXPECT_NE(Messages().find("5109"), std::string::npos);
    ForgetVaList(list);
}

} // namespace
