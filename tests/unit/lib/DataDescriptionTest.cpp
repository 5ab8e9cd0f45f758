// The data-description engine: sizes and 5116, the bytes that each code
// packs to in both byte orders and what they unpack to, byte buffers,
// structures with padding members, mismatched values, and _BigEndianMode.
#include "support/BuiltinTestSupport.h"

#include "core/eval/Scope.h"
#include "lib/DataDescription.h"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The helpers build descriptions and values directly, since a description is itself a script
// value: a number for a single field or a structure for a group of fields. Pack and Unpack then
// run the engine on a plain byte vector, and no builtin is involved.
class DataDescriptionTest : public BuiltinTest {
protected:
    Value* Int(int32_t number) { return Keep(NewIntValue(number)); }
    Value* Real(double number) { return Keep(NewFloatValue(number)); }
    Value* Byte(uint8_t number) {
        Value* value = Keep(NewValue(TypeByte, 0));
        EXPECT_TRUE(WriteScalar(value, &number, TypeByte));
        return value;
    }
    // Retyping gives a structure that has no members yet, which creating one through a first
    // member could not.
    Value* Struct() {
        Value* value = Keep(NewValue(TypeUndefined, 0));
        EXPECT_TRUE(Retype(value, cx, TypeStructure, 0));
        return value;
    }
    // Members keep the order in which they are added, and in a description that is the order of
    // the fields in the packed bytes.
    void Member(Value* structure, const char* name, Value* source) {
        Set(Field(structure, name), source);
    }

    // The size, or -1 after an error.
    int64_t SizeOf(Value* description) {
        // The size is widened to 64 bits, so that -1 cannot be mistaken for a valid unsigned size.
        uint32_t size = 0;
        return DescriptionSize(cx, description, &size) ? int64_t(size) : -1;
    }

    // Sizes the field from the description first, because PackValue gets a bare pointer and relies
    // on enough room behind it. Without ok a failure fails the test; with it the caller judges the
    // outcome.
    Bytes Pack(Value* description, Value* value, bool bigEndian, bool* ok = nullptr) {
        uint32_t size = 0;
        EXPECT_TRUE(DescriptionSize(cx, description, &size));
        Bytes field(size, 0xCC); // anything not written shows as 0xCC
        bool packed = PackValue(cx, description, value, field.data(), bigEndian);
        if (ok)
            *ok = packed;
        else
            EXPECT_TRUE(packed) << host.output;
        return field;
    }

    // Unpacked into a fresh temporary, pictured.
    std::string Unpack(Value* description, const Bytes& field, bool bigEndian) {
        // The target starts undefined, so the description alone decides the type it ends up with.
        // The field must be as long as the description asks for, since UnpackValue is not told its
        // length.
        Value* target = Keep(NewValue(TypeUndefined, 0));
        EXPECT_TRUE(UnpackValue(cx, description, field.data(), target, bigEndian)) << host.output;
        return Describe(target);
    }
};

// A negative number from -1 to -11 is a type code, and zero or more is the length of a byte
// buffer. Code -11 reads codeSizes[10], which is 10.
TEST_F(DataDescriptionTest, SizesOfEveryCodeAndOfBuffers) {
    const int64_t codeSizes[] = {1, 1, 2, 2, 3, 3, 4, 4, 4, 8, 10};
    for (int32_t code = -1; code >= -11; --code)
        EXPECT_EQ(SizeOf(Int(code)), codeSizes[-code - 1]) << "code " << code;
    EXPECT_EQ(SizeOf(Int(0)), 0);
    EXPECT_EQ(SizeOf(Int(12)), 12);
    EXPECT_EQ(SizeOf(Byte(200)), 200);
    // Fractions are cut towards zero before the number is judged. This is why -11.5 is still a
    // valid code, while -12 is not.
    EXPECT_EQ(SizeOf(Real(6.9)), 6);    // read as an integer
    EXPECT_EQ(SizeOf(Real(-1.9)), 1);   // -1: UWORD8
    EXPECT_EQ(SizeOf(Real(-11.5)), 10); // -11: FLOAT80
    EXPECT_EQ(Messages(), "");
}

// Members follow each other without alignment gaps: 2 + 4 + 10 is 16, and the outer structure
// takes 3 + 16 + 5, which is 24. An empty structure is valid and has size 0.
TEST_F(DataDescriptionTest, StructureSizeIsTheSumOfItsMembersAtAnyDepth) {
    Value* description = Struct();
    Member(description, "a", Int(CodeSword16));
    Member(description, "b", Int(CodeFloat32));
    Member(description, "c", Int(CodeFloat80));
    EXPECT_EQ(SizeOf(description), 16);

    Value* outer = Struct();
    Member(outer, "head", Int(3));
    Member(outer, "inner", description);
    Member(outer, "_pad", Int(5)); // padding still takes its room
    EXPECT_EQ(SizeOf(outer), 24);
    EXPECT_EQ(SizeOf(Struct()), 0);
}

// Descriptions fail for a code below -11, for an undefined value, for an array of any type, and
// for a structure in which any member fails, however deep it sits.
TEST_F(DataDescriptionTest, InvalidDescriptionsRaise5116) {
    Value* badMember = Struct();
    Member(badMember, "x", Int(CodeUword8));
    Member(badMember, "y", Int(-12));
    Value* undefinedMember = Struct();
    // Asking for the field creates the member without giving it a value.
    Field(undefinedMember, "x");
    Value* deep = Struct();
    Member(deep, "inner", badMember);
    Value* huge = Struct();
    // Each member is valid alone, but the sum 0x7FFFFFFF + 1 no longer fits a signed 32-bit
    // integer and must be refused.
    Member(huge, "a", Int(0x7FFFFFFF));
    Member(huge, "b", Int(1));

    Value* cases[] = {Int(-12),     Keep(NewValue(TypeUndefined, 0)),
                      Lit("{1,2}"), Lit("\"ab\""),
                      badMember,    undefinedMember,
                      deep,         huge};
    for (Value* description : cases) {
        host.output.clear();
        // The error of one case would otherwise still be set when the next one starts.
        cx->runState = RunState::Normal;
        EXPECT_EQ(SizeOf(description), -1) << Describe(description);
        EXPECT_EQ(Messages(), "5116: Data description variable is invalid for data conversion.\n");
    }
    cx->runState = RunState::Normal;
}

// The texts in back use the notation of Describe: a b behind a number marks a byte, an f marks a
// float, and a plain number is an integer.
struct NumberCase {
    int32_t code;
    const char* value; // a literal
    Bytes little;      // packed little-endian
    const char* back;  // what the bytes unpack to
};

// The table lists the little-endian bytes only; the big-endian field must be their exact reverse.
// Values too wide for a field lose their upper bytes: 258 is 0x0102 and leaves 0x02. Signedness
// shows on the way back: FE FF FF is 16777214 unsigned, which is 2^24 - 2, and -2 signed. A
// UWORD32 comes back in a signed integer, so 0x80000001 reads as -2147483647.
TEST_F(DataDescriptionTest, EveryCodePacksAndUnpacksInBothByteOrders) {
    const NumberCase cases[] = {
        {CodeUword8, "255", {0xFF}, "255b"},
        {CodeUword8, "258", {0x02}, "2b"}, // the lowest byte only
        {CodeSword8, "255", {0xFF}, "-1"},
        {CodeSword8, "-128", {0x80}, "-128"},
        {CodeUword16, "258", {0x02, 0x01}, "258"},
        {CodeUword16, "-1", {0xFF, 0xFF}, "65535"},
        {CodeSword16, "-2", {0xFE, 0xFF}, "-2"},
        {CodeSword16, "32767", {0xFF, 0x7F}, "32767"},
        {CodeUword24, "-2", {0xFE, 0xFF, 0xFF}, "16777214"},
        {CodeSword24, "-2", {0xFE, 0xFF, 0xFF}, "-2"},
        {CodeSword24, "0x123456", {0x56, 0x34, 0x12}, "1193046"},
        {CodeUword32, "0x80000001", {0x01, 0x00, 0x00, 0x80}, "-2147483647"},
        {CodeSword32, "-3", {0xFD, 0xFF, 0xFF, 0xFF}, "-3"},
        {CodeSword32, "7.9", {0x07, 0x00, 0x00, 0x00}, "7"}, // truncated
        {CodeFloat32, "1.5", {0x00, 0x00, 0xC0, 0x3F}, "1.5f"},
        {CodeFloat32, "3", {0x00, 0x00, 0x40, 0x40}, "3f"},
        {CodeFloat64, "1.5", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1.5f"},
        {CodeFloat64, "-2", {0, 0, 0, 0, 0, 0, 0x00, 0xC0}, "-2f"},
        {CodeFloat80, "1.5", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0}, "1.5f"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string("code ") + std::to_string(c.code) + " value " + c.value);
        Value* description = Int(c.code);
        Bytes little = Pack(description, Lit(c.value), false);
        EXPECT_EQ(little, c.little);
        EXPECT_EQ(Unpack(description, little, false), c.back);

        Bytes big = Pack(description, Lit(c.value), true);
        EXPECT_EQ(big, Bytes(c.little.rbegin(), c.little.rend()));
        EXPECT_EQ(Unpack(description, big, true), c.back);
    }
}

// Into an undefined target the same byte would unpack as 5b. The target already holds a float, so
// it stays one and only its number changes.
TEST_F(DataDescriptionTest, UnpackingKeepsTheTypeOfANumberAlreadyThere) {
    Value* target = Var("x");
    Set(target, Lit("7.25"));
    Bytes field = {0x05};
    ASSERT_TRUE(UnpackValue(cx, Int(CodeUword8), field.data(), target, false));
    EXPECT_EQ(Describe(target), "5f");
}

// A buffer takes bytes up to its own length: "ab" in five bytes is a, b, its stored zero and two
// zeros of filling, while "abcdef" in three is cut without an error or a terminator. The byte
// order makes no difference to buffers.
TEST_F(DataDescriptionTest, BuffersAreCutOrFilledWithZeros) {
    // A string's stored zero is copied like any other byte.
    EXPECT_EQ(Pack(Int(5), Lit("\"ab\""), false), (Bytes{'a', 'b', 0, 0, 0}));
    EXPECT_EQ(Pack(Int(3), Lit("\"abcdef\""), true), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(Pack(Int(2), Lit("'xy'"), false), (Bytes{'x', 'y'}));
    EXPECT_EQ(Pack(Int(0), Lit("\"ab\""), false), Bytes{});
    // The bytes from the element the value refers to.
    Value* text = Var("text");
    Set(text, Lit("\"hello\""));
    // Refers to element 3 of "hello", so packing starts at the second l. The four bytes are l, o,
    // the stored zero and one zero of filling.
    HeldValue tail(ElementOf(text, 3, false));
    EXPECT_EQ(Pack(Int(4), tail.get(), false), (Bytes{'l', 'o', 0, 0}));

    Bytes field = {'q', 0, 'r'};
    // What comes back is a plain byte array and not a string, so the zero in the middle is an
    // ordinary element.
    EXPECT_EQ(Unpack(Int(3), field, true), "[113b,0b,114b]");
}

// Two bytes replace the first two elements of the string. The array is neither shortened nor made
// anew, so y, z and the string mark survive.
TEST_F(DataDescriptionTest, UnpackingABufferWritesFromElementZeroAndKeepsTheRest) {
    Value* target = Var("buffer");
    Set(target, Lit("\"wxyz\""));
    Bytes field = {'A', 'B'};
    ASSERT_TRUE(UnpackValue(cx, Int(2), field.data(), target, false));
    EXPECT_EQ(Describe(target), "\"AByz\"");
}

// A member whose name starts with an underscore is padding: it takes room, is written as zeros and
// is skipped on unpacking. Here a is byte 0, the padding bytes 1 and 2, b bytes 3 and 4, and c
// byte 5.
TEST_F(DataDescriptionTest, PaddingMembersAreZerosBothWays) {
    Value* description = Struct();
    Member(description, "a", Int(CodeUword8));
    Member(description, "_pad", Int(2));
    Member(description, "b", Int(CodeSword16));
    Member(description, "c", Int(CodeUword8));

    Value* value = Struct();
    Member(value, "b", Lit("-2"));
    Member(value, "_pad", Lit("\"zz\"")); // never packed
    Member(value, "a", Lit("1"));         // member order comes from the description
    // No member c: its field is zeros.
    EXPECT_EQ(Pack(description, value, false), (Bytes{1, 0, 0, 0xFE, 0xFF, 0}));
    EXPECT_EQ(Pack(description, value, true), (Bytes{1, 0, 0, 0xFF, 0xFE, 0}));

    Bytes field = {9, 'p', 'p', 0x10, 0x00, 3};
    // The two padding bytes hold 'p', yet no _pad member appears in the result. The bytes 10 00
    // read as 16 in little-endian order and as 0x1000, or 4096, in big-endian order.
    EXPECT_EQ(Unpack(description, field, false), "{a=9b,b=16,c=3b}");
    EXPECT_EQ(Unpack(description, field, true), "{a=9b,b=4096,c=3b}");
}

// The fields take 3 + 2 + 2 = 7 bytes. The name is a, b and the stored zero, and each number of
// the inner structure is swapped by itself, so the order of the members stays the same in both
// byte orders.
TEST_F(DataDescriptionTest, NestedStructuresAndAnUndefinedValuePackAsZeros) {
    Value* point = Struct();
    Member(point, "x", Int(CodeSword16));
    Member(point, "y", Int(CodeSword16));
    Value* description = Struct();
    Member(description, "name", Int(3));
    Member(description, "at", point);

    Value* value = Struct();
    Member(value, "name", Lit("\"ab\""));
    Value* at = Field(value, "at");
    Member(at, "x", Lit("1"));
    Member(at, "y", Lit("-1"));
    Bytes packed = Pack(description, value, true);
    EXPECT_EQ(packed, (Bytes{'a', 'b', 0, 0, 1, 0xFF, 0xFF}));
    EXPECT_EQ(Unpack(description, packed, true), "{name=[97b,98b,0b],at={x=1,y=-1}}");

    // For a structure, an undefined value means that all members are missing, so every field is
    // zeros. A single number code refuses an undefined value, as the next test shows.
    EXPECT_EQ(Pack(description, Keep(NewValue(TypeUndefined, 0)), false), Bytes(7, 0));
}

// The phrases are those of the argument checks. The function name is empty because cx is not the
// context of a builtin call, and there is no number because the value is not an argument.
TEST_F(DataDescriptionTest, ValuesThatDoNotMatchRaise5002WithoutAParameterNumber) {
    Value* structure = Struct();
    Member(structure, "x", Int(CodeUword8));
    struct {
        Value* description;
        Value* value;
        const char* message;
    } cases[] = {
        {Int(CodeSword32), Lit("\"ab\""), "Must not be an array"},
        {Int(CodeFloat64), Keep(NewValue(TypeUndefined, 0)), "Must be numeric"},
        {Int(4), Lit("7"), "Must be an array of characters"},
        {Int(4), Lit("{1,2}"), "Must be an array of characters"},
        {structure, Lit("7"), "Must be a structure"},
        {structure, Lit("\"ab\""), "Must not be an array"},
    };
    for (const auto& c : cases) {
        host.output.clear();
        cx->runState = RunState::Normal;
        bool ok = true;
        Pack(c.description, c.value, false, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(Messages(),
                  std::string("5002: Error with parameter in function \"\": ") + c.message + ".\n");
    }
    // Clears the error of the last case, so that the test does not end with it still set.
    cx->runState = RunState::Normal;
}

// The mode is an ordinary global that scripts can set to a value of any type, so it is judged for
// truth and not compared with 1.
TEST_F(DataDescriptionTest, BigEndianModeIsReadAsATruthValue) {
    Value* mode = FindVariable(cx->globals, "_BigEndianMode");
    ASSERT_NE(mode, nullptr);
    // Starts as true, so the check for false below proves that the answer was really written.
    bool big = true;
    ASSERT_TRUE(ReadBigEndianMode(cx, &big));
    EXPECT_FALSE(big); // the data group starts every run little-endian
    Set(mode, Lit("2.5"));
    ASSERT_TRUE(ReadBigEndianMode(cx, &big));
    EXPECT_TRUE(big);
    Set(mode, Lit("\"\"")); // an array: true when it has storage
    ASSERT_TRUE(ReadBigEndianMode(cx, &big));
    EXPECT_TRUE(big);

    // Without a value there is no byte order to report: the read returns false and raises 1607, so
    // callers must test the return value before they use the result.
    Undefine(mode);
    EXPECT_FALSE(ReadBigEndianMode(cx, &big));
    EXPECT_EQ(Messages(), "1607: Variable \"_BigEndianMode\" is undefined.\n");
    cx->runState = RunState::Normal;
}

} // namespace
