// Conversions, growth at both ends, the string mark, sharing and the shape of
// multi-dimensional arrays.
#include "support/EvalTestSupport.h"

#include <cmath>
#include <limits>

namespace {

// expected is a double for every target type, because the stored result is read back through
// ScalarAsFloat.
struct ConversionCase {
    uint8_t from;
    double number; // written in the `from` type
    uint8_t to;
    double expected;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, StoresConverted) {
    const ConversionCase& c = GetParam();
    long values = LiveValueCount();
    Value* target = NewValue(c.to, 0);
    uint8_t byte = static_cast<uint8_t>(c.number);
    int32_t whole = static_cast<int32_t>(c.number);
    // WriteScalar gets an untyped pointer and trusts the type passed with it, so the buffer has to
    // be the variable that really has the type named in from.
    const void* buffer = c.from == TypeFloat     ? static_cast<const void*>(&c.number)
                         : c.from == TypeInteger ? static_cast<const void*>(&whole)
                                                 : static_cast<const void*>(&byte);
    ASSERT_TRUE(WriteScalar(target, buffer, c.from));
    EXPECT_EQ(ScalarAsFloat(target), c.expected);
    ReleaseValue(target);
    EXPECT_EQ(LiveValueCount(), values);
}

// Serves as an input only; as an expected value it could not pass, since NaN is unequal to itself.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A byte keeps the low 8 bits: 300 - 256 = 44, and -1 becomes 255. Floats are first cut towards
// zero, so -1.5 goes through -1 to 255. The steps also combine for 1e10: it saturates at
// 2147483647, whose low byte is 255.
INSTANTIATE_TEST_SUITE_P(Table, ConversionTest,
                         ::testing::Values(ConversionCase{TypeByte, 200, TypeInteger, 200},
                                           ConversionCase{TypeByte, 200, TypeFloat, 200},
                                           ConversionCase{TypeInteger, 300, TypeByte, 44},
                                           ConversionCase{TypeInteger, -1, TypeByte, 255},
                                           ConversionCase{TypeInteger, -7, TypeFloat, -7},
                                           ConversionCase{TypeFloat, 300.7, TypeByte, 44},
                                           ConversionCase{TypeFloat, -1.5, TypeByte, 255},
                                           ConversionCase{TypeFloat, -2.9, TypeInteger, -2},
                                           ConversionCase{TypeFloat, 2.9, TypeInteger, 2},
                                           // Beyond the 32-bit range a float saturates; NaN is 0.
                                           ConversionCase{TypeFloat, 3e9, TypeInteger, 2147483647},
                                           ConversionCase{TypeFloat, -3e9, TypeInteger,
                                                          -2147483648.0},
                                           ConversionCase{TypeFloat, 1e10, TypeByte, 255},
                                           ConversionCase{TypeFloat, NaN, TypeInteger, 0}));

using ValueArrayTest = EvalTest;

TEST_F(ValueArrayTest, NumberKeepsItsTypeButLiteralTextMakesAString) {
    // The first number makes x an integer, so 2.9 is cut to 2 on the way in. Text does not convert
    // to that type; it changes x into a string.
    Value* x = Var("x");
    Set(x, Lit("5"));
    Set(x, Lit("2.9"));
    EXPECT_EQ(Describe(x), "2");
    Set(x, Lit("\"ab\""));
    EXPECT_EQ(Describe(x), "\"ab\"");
}

TEST_F(ValueArrayTest, IndexingGrowsAtBothEnds) {
    Value* a = Var("a");
    Set(At(a, 3), Lit("7"));
    EXPECT_EQ(Describe(a), "[0,0,0,7]");
    // A first index other than 0 is shown before a colon. The 7 keeps its index 3, and the new
    // elements at -1 and between read as 0.
    Set(At(a, -2), Lit("1"));
    EXPECT_EQ(Describe(a), "[-2:1,0,0,0,0,7]");
    int32_t number = 0;
    ASSERT_TRUE(ReadElement(a, 100, &number, TypeInteger));
    EXPECT_EQ(GetSpan(a, nullptr), 100); // reading far beyond the end grows too
}

TEST_F(ValueArrayTest, StringWrittenBeyondItsEndGetsANewTerminator) {
    Value* s = Var("s");
    Set(s, Lit("\"ab\""));
    Set(At(s, 5), Lit("'x'"));
    // Writing at 5 fills 2 to 4 with zeros and puts the new terminator at 6.
    EXPECT_EQ(Stored(s), (std::vector<int32_t>{'a', 'b', 0, 0, 0, 'x', 0}));
    // The two bytes land on 6 and 7, over the terminator just made, so another one has to follow
    // at 8.
    WriteBytes(s, "yz", 6, 2);
    EXPECT_EQ(Stored(s), (std::vector<int32_t>{'a', 'b', 0, 0, 0, 'x', 'y', 'z', 0}));
}

TEST_F(ValueArrayTest, ArraysAreSharedAndOffset) {
    Value* a = Var("a");
    Value* b = Var("b");
    Set(a, Lit("{1,2,3}"));
    // Assigning an array shares its storage, so the write through b is visible in a.
    Set(b, a);
    Set(At(b, 0), Lit("9"));
    EXPECT_EQ(Describe(a), "[9,2,3]");

    // An element taken this way refers into the same array from its own index on. Assigned to b,
    // it makes b[0] the same element as a[1], and the difference b - a is 1.
    Value* moved = Keep(ElementOf(a, 1, false));
    Set(b, moved);
    EXPECT_EQ(Int(At(b, 0)), 2);
    int32_t difference = 0;
    ASSERT_TRUE(PointerDifference(cx, b, a, &difference));
    EXPECT_EQ(difference, 1);
    EXPECT_EQ(Compare(b, a), 1);
}

TEST_F(ValueArrayTest, TextIntoARowMarksEveryRowAndCopiesTheLiteral) {
    Value* m = Var("m");
    Set(At(At(m, 0), 0), Lit("'a'"));
    Value* literal = Lit("\"xyz\"");
    // The row receives a copy, unlike an array assigned from a variable. Otherwise the write of
    // 'X' below would change the literal itself.
    Set(At(m, 1), literal);
    EXPECT_EQ(Text(At(m, 1)), "xyz");
    EXPECT_TRUE(m->block->isString);
    EXPECT_TRUE(Keep(ElementOf(At(m, 0), 0, false))->block->isString);
    // Row 0 was filled before the text arrived and now has a terminator as well.
    EXPECT_EQ(Stored(At(m, 0)), (std::vector<int32_t>{'a', 0}));

    Set(At(At(m, 1), 0), Lit("'X'"));
    EXPECT_EQ(Text(literal), "xyz");
}

TEST_F(ValueArrayTest, ZeroEmptiesARow) {
    Value* m = Var("m");
    Set(At(At(m, 1), 2), Lit("5"));
    // Assigning 0 removes the row's storage but not its dimension: the row compares equal to 0,
    // while m still has two dimensions.
    Set(At(m, 1), Lit("0"));
    EXPECT_TRUE(IsNull(At(m, 1)));
    EXPECT_EQ(Compare(At(m, 1), Lit("0")), 0);
    EXPECT_EQ(DimensionsLeft(m), 2);
}

TEST_F(ValueArrayTest, SharedRowCarriesShapeChangesToItsParent) {
    Value* a = Var("a");
    Value* m = Var("m");
    Set(a, Lit("{1,2}"));
    Set(At(At(m, 0), 0), Lit("0"));
    // Row 1 now shares its storage with a, so changes to either one show in the other.
    Set(At(m, 1), a);
    Set(At(At(m, 1), 0), Lit("5"));
    EXPECT_EQ(Describe(a), "[5,2]");

    MarkString(a);
    EXPECT_TRUE(m->block->isString);
    // Indexing an element of a as an array gives a, and so m, a dimension more.
    At(At(a, 0), 1);
    EXPECT_EQ(DimensionsLeft(a), 2);
    EXPECT_EQ(DimensionsLeft(m), 3);
    // The sibling row 0 has no link to a, yet its elements gain the dimension too, because all
    // rows of m must keep the same shape.
    EXPECT_EQ(DimensionsLeft(At(At(m, 0), 0)), 1);
}

TEST_F(ValueArrayTest, SpanShrinksAndAnOutlivedElementGrowsItBack) {
    Value* a = Var("a");
    Set(a, Lit("{1,2,3,4}"));
    Value* last = At(a, 3);
    // Drops indices 2 and 3 and adds -1. The handle last still stands for index 3, so writing
    // through it grows the array again, with index 2 as 0 instead of its old 3.
    SetSpan(a, -1, 1);
    EXPECT_EQ(Describe(a), "[-1:0,1,2]");
    Set(last, Lit("9"));
    EXPECT_EQ(Describe(a), "[-1:0,1,2,0,9]");
    ReleaseStorage(a);
    EXPECT_TRUE(IsNull(a));
}

TEST_F(ValueArrayTest, StructureArrayElementsHaveTheirOwnMembers) {
    Value* s = Var("s");
    Set(Field(At(s, 1), "x"), Lit("5"));
    Set(Field(At(s, 0), "X"), Lit("6"));
    // An element shows the spelling its member was created with, but the lookups below ignore case
    // and give the same member.
    EXPECT_EQ(Describe(s), "[{X=6},{x=5}]");
    EXPECT_EQ(FindMember(At(s, 1), "X", false, TypeUndefined, 0),
              FindMember(At(s, 1), "x", false, TypeUndefined, 0));
}

} // namespace
