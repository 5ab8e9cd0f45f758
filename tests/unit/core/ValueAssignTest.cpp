// Assignment: structures copied member by member, text copied into shared
// storage, and the shape errors that leave the target alone.
#include "support/EvalTestSupport.h"

#include "core/eval/Scope.h"

#include <cstring>

namespace {

using ValueAssignTest = EvalTest;

TEST_F(ValueAssignTest, StructureCopyIsIndependentButSharesArrayMembers) {
    Value* s = Var("s");
    Value* t = Var("t");
    Set(Field(s, "a"), Lit("1"));
    Set(Field(s, "list"), Lit("{1,2}"));
    // Asking for a field creates it. It stays undefined, and the copy to t leaves it out, as the
    // two descriptions show.
    Field(s, "unset");
    Set(t, s);
    EXPECT_EQ(Describe(t), "{a=1,list=[1,2]}");
    Set(Field(t, "a"), Lit("2"));
    // The number a was copied, but list still shares its array with s, so this write shows up in
    // both structures.
    Set(At(Field(t, "list"), 0), Lit("9"));
    EXPECT_EQ(Describe(s), "{a=1,list=[9,2],unset=undefined}");
    EXPECT_EQ(Compare(s, t), -1); // the first differing member decides
}

TEST_F(ValueAssignTest, StructureIntoItsOwnMemberFails) {
    // foo would have to be copied into a part of itself. The assignment must be refused before
    // anything changes, so x is still 3 afterwards.
    Value* foo = Var("foo");
    Value* x = Field(Field(foo, "inner"), "x");
    Set(x, Lit("3"));
    EXPECT_FALSE(Assign(x, cx, foo));
    EXPECT_NE(host.output.find("1510: Recursive structure assign"), std::string::npos);
    EXPECT_EQ(Describe(foo), "{inner={x=3}}");
}

TEST_F(ValueAssignTest, StructureFromItsOwnMemberAndFromItself) {
    Value* s = Var("s");
    Set(Field(Field(s, "inner"), "v"), Lit("4"));
    Set(s, s);
    EXPECT_EQ(Describe(s), "{inner={v=4}}");
    // The source lies inside the target, so its members have to survive while the old contents of
    // s, inner included, are replaced.
    Set(s, Field(s, "inner"));
    EXPECT_EQ(Describe(s), "{v=4}");
}

TEST_F(ValueAssignTest, TextGoesIntoTheStorageSharedWithAnotherVariable) {
    Value* a = Var("a");
    Value* b = Var("b");
    Set(a, Lit("\"hello\""));
    Set(b, a);
    // The literal is written into the storage b already has instead of giving b a new one, so a
    // changes as well. Three elements are overwritten, 'x', 'y' and the zero, and the rest of
    // "hello" stays behind them.
    Set(b, Lit("\"xy\""));
    EXPECT_EQ(Text(a), "xy");
    EXPECT_EQ(Stored(a), (std::vector<int32_t>{'x', 'y', 0, 'l', 'o', 0}));
}

// A row sets up a variable, assigns source to it or to one of its elements, and names the start of
// the expected message.
struct ShapeErrorCase {
    const char* name;
    const char* target;   // literal the target starts as ("" for undefined)
    int targetDimensions; // for an undefined target
    int32_t element;      // index of the element assigned to, or -1 for the variable
    const char* source;
    const char* message;
};

// EvalTest is a plain fixture, so the table parameter is added through WithParamInterface instead
// of TestWithParam.
class ShapeErrorTest : public EvalTest, public ::testing::WithParamInterface<ShapeErrorCase> {};

TEST_P(ShapeErrorTest, RaisesAndLeavesTheTarget) {
    const ShapeErrorCase& c = GetParam();
    Value* variable = Keep(NewValue(TypeUndefined, c.targetDimensions));
    AddBinding(variable);
    // With an empty target the variable stays undefined and has just the dimensions it was created
    // with.
    if (*c.target)
        Set(variable, Lit(c.target));
    // Taken before the element is looked up. The rows use existing indices, so the lookup itself
    // does not grow the array and upset the comparison.
    std::string before = Describe(variable);
    Value* target = c.element >= 0 ? At(variable, c.element) : variable;
    Value* source = Lit(c.source);
    // Literal text has its own assignment function. Both are called directly because the test
    // needs their result.
    bool ok = source->isLiteralText ? AssignText(target, cx, source) : Assign(target, cx, source);
    EXPECT_FALSE(ok);
    EXPECT_NE(host.output.find(c.message), std::string::npos) << host.output;
    EXPECT_EQ(Describe(variable), before);
}

// Two rows would turn an element of a number array into text or an array; the third gives a
// one-dimensional array to a variable that has two dimensions.
INSTANTIATE_TEST_SUITE_P(Table, ShapeErrorTest,
                         ::testing::Values(ShapeErrorCase{"TextIntoIntegerElement", "{1,2}", 0, 1,
                                                          "\"ab\"", "1610: Cannot change"},
                                           ShapeErrorCase{"ArrayIntoNumberElement", "{1,2}", 0, 0,
                                                          "{3}", "1610: Cannot change"},
                                           ShapeErrorCase{"FewerDimensions", "", 2, -1, "{1,2}",
                                                          "1609: Cannot set Array"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ValueAssignTest, UndefineGivesAFreshBlockButLeavesElements) {
    Value* a = Var("a");
    Value* b = Var("b");
    Set(a, Lit("{1,2}"));
    Set(b, a);
    // Undefining cuts a off from the shared array, which b keeps unchanged.
    Undefine(a);
    EXPECT_EQ(Describe(a), "undefined");
    EXPECT_EQ(Describe(b), "[1,2]");
    Value* s = Var("s");
    Set(Field(At(s, 0), "m"), Lit("1"));
    // An element is treated differently from a variable: it loses its members but stays a
    // structure in its array, shown as {} and not as undefined.
    Undefine(At(s, 0));
    EXPECT_EQ(Describe(s), "[{}]");
}

// A text copied into a fresh value is a marked byte array of exactly the
// text and its zero from index 0, whichever way the value was made; a value
// made after a text was released starts as clean as a new one.
struct TextTargetCase {
    const char* name;
    const char* text;
    bool fromLiteral; // AssignText from a literal, else AssignString
};

class TextTargetTest : public EvalTest, public ::testing::WithParamInterface<TextTargetCase> {};

TEST_P(TextTargetTest, FreshTargetHoldsExactlyTheText) {
    const TextTargetCase& c = GetParam();
    std::string quoted = std::string("\"") + c.text + "\"";
    for (int round = 0; round < 3; ++round) {
        // Round 0 takes a handle from the pool, later rounds a spare left by
        // the round before.
        Value* target = NewValue(TypeUndefined, 0);
        bool ok = c.fromLiteral ? AssignText(target, cx, Lit(quoted.c_str()))
                                : AssignString(target, cx, c.text, std::strlen(c.text));
        ASSERT_TRUE(ok);
        EXPECT_TRUE(IsString(target));
        EXPECT_EQ(target->position, 0);
        EXPECT_EQ(target->block->firstIndex, 0);
        // The length includes the terminator: 6 for "hello" and 1 for the empty text.
        EXPECT_EQ(target->block->length, std::strlen(c.text) + 1);
        EXPECT_EQ(Text(target), c.text);
        EXPECT_EQ(Stored(target).back(), 0);
        ReleaseValue(target);

        // Made right after a text was released, so a string mark, length or dimension left over
        // from it would show in these checks.
        Value* number = NewIntValue(7);
        EXPECT_EQ(DimensionsLeft(number), 0);
        EXPECT_EQ(number->block->isString, 0);
        EXPECT_EQ(number->block->length, 0u);
        EXPECT_EQ(number->bindingWord, 0);
        EXPECT_EQ(Describe(number), "7");
        ReleaseValue(number);
        Value* undefined = NewValue(TypeUndefined, 0);
        EXPECT_EQ(Describe(undefined), "undefined");
        ReleaseValue(undefined);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TextTargetTest,
                         ::testing::Values(TextTargetCase{"Literal", "hello", true},
                                           TextTargetCase{"EmptyLiteral", "", true},
                                           TextTargetCase{"FromC", "a longer text", false},
                                           TextTargetCase{"EmptyFromC", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ValueAssignTest, TextIntoADefinedTextKeepsWhatLiesBeyond) {
    Value* t = Var("t");
    Set(t, Lit("\"hello\""));
    // Writes 'h', 'i' and a zero over indices 0 to 2; the old 'l', 'o' and terminator remain at 3
    // to 5.
    ASSERT_TRUE(AssignString(t, cx, "hi", 2));
    EXPECT_EQ(Stored(t), (std::vector<int32_t>{'h', 'i', 0, 'l', 'o', 0}));
    Value* tail = Keep(ElementOf(t, 4, false));
    // Starting at index 4, the text covers the old 'o' and the old terminator, and the array grows
    // to hold 'z' at 6 and a new zero at 7.
    ASSERT_TRUE(AssignText(tail, cx, Lit("\"xyz\"")));
    EXPECT_EQ(Stored(t), (std::vector<int32_t>{'h', 'i', 0, 'l', 'x', 'y', 'z', 0}));
}

} // namespace
