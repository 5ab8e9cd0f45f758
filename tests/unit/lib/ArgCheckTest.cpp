// The argument checks: what each one accepts, the 5002 message with its
// parameter number, variable name and phrase, the string mark, and the
// truth of an argument.
#include "support/BuiltinTestSupport.h"

#include "core/frontend/FunctionTable.h"

#include <string>

namespace {

// Never has to do anything: the tests call the checks directly on a call that is set up for this
// function, which lends its name to the messages.
int BuiltinTestCheck(InterpContext* cx) { return 0; }

// The row of nulls ends the table. Without an upper bound a test may pass as many arguments as it
// needs.
constexpr BuiltinEntry CheckTestBuiltins[] = {
    {"TestCheck", BuiltinTestCheck, 0, NoUpperBound},
    {nullptr, nullptr, 0, 0},
};

// The kinds of value that the checks tell apart. The tables below name a shape and not a value,
// because a value can only be made once the fixture's interpreter exists.
enum class Shape {
    Byte,
    Int,
    Float,
    Undefined,
    Struct,
    Text,     // a marked byte array
    Bytes,    // a byte array without the mark
    NullText, // a byte array without storage
    IntArray,
    Matrix,    // a two-dimensional byte array
    MatrixRow, // one row of it: one dimension left
    StructArray,
};

class ArgCheckFixture : public BuiltinTest {
protected:
    // The base class has to be set up first, as registering and finding the function both need cx.
    // The lookup result is kept in check, which each call in these tests is begun with.
    void SetUp() override {
        BuiltinTest::SetUp();
        RegisterGroup(cx, CheckTestBuiltins, nullptr, nullptr);
        check = FindFunction(cx, "TestCheck", true);
    }

    // A temporary of that shape, held by no variable.
    Value* Make(Shape shape) {
        Value* value = Keep(NewValue(TypeUndefined, 0));
        switch (shape) {
        case Shape::Byte: {
            // Retyped before the write, so that the integer 7 is converted and stored as a byte.
            // Setting the value from a number literal would make it an integer instead.
            EXPECT_TRUE(Retype(value, cx, TypeByte, 0));
            int32_t seven = 7;
            WriteScalar(value, &seven, TypeInteger);
            break;
        }
        case Shape::Int: Set(value, Lit("3")); break;
        case Shape::Float: Set(value, Lit("2.5")); break;
        case Shape::Undefined: break;
        // Giving an undefined value a member turns it into a structure.
        case Shape::Struct: Set(Field(value, "x"), Lit("1")); break;
        case Shape::Text: Set(value, Lit("\"ab\"")); break;
        case Shape::Bytes:
            // Built one element at a time, the array gets no string mark. A string literal, as
            // used for Text, would bring the mark with it.
            Set(At(value, 0), Lit("'a'"));
            Set(At(value, 1), Lit("'b'"));
            EXPECT_EQ(TypeOf(value), TypeByte);
            break;
        case Shape::NullText:
            Set(value, Lit("\"ab\""));
            // The value stays a byte array by type and dimension and loses only its block, which
            // is what sets it apart from an undefined value.
            ReleaseStorage(value);
            break;
        case Shape::IntArray: Set(value, Lit("{1,2}")); break;
        case Shape::Matrix: Set(At(At(value, 0), 0), Lit("'a'")); break;
        // Returns the row and not the matrix, hence the early return. Indexing once uses up one of
        // the two dimensions, so what is left looks like a plain byte array.
        case Shape::MatrixRow: Set(At(At(value, 0), 0), Lit("'a'")); return At(value, 0);
        case Shape::StructArray: Set(Field(At(value, 0), "x"), Lit("1")); break;
        }
        return value;
    }

    // CheckedArg on the argument at `index` of a call that passes `value`
    // there (and zeros before it); the message raised, or "" on success.
    std::string Checked(Value* value, ArgCheck how, uint32_t index = 0) {
        // Fills the places before the value, so that a check at index 2 sees the call (0, 0,
        // value). Only indexes 0 to 2 are handled; a larger one would be treated as 2.
        Value* zero = Lit("0");
        InterpContext* call = index == 0   ? BeginCall(check, {value})
                              : index == 1 ? BeginCall(check, {zero, value})
                                           : BeginCall(check, {zero, zero, value});
        Value* got = CheckedArg(call, index, how);
        // The two signs of failure must agree: a null result comes with a run state other than
        // Normal, and a value comes with Normal. On success the value is the argument itself and
        // not a copy.
        EXPECT_EQ(got != nullptr, call->runState == RunState::Normal);
        if (got) {
            EXPECT_EQ(got, value);
        }
        EndCall(call);
        // The text is taken before the output is cleared, so that a test can call this several
        // times and compare each message on its own.
        std::string messages = Messages();
        host.output.clear();
        return messages;
    }

    FunctionDef* check = nullptr;
};

// One row of the table: a shape, the check it is put through and the phrase expected in the
// message.
struct CheckCase {
    Shape shape;
    ArgCheck check;
    const char* phrase; // null: the check passes
};

class ArgCheckTest : public ArgCheckFixture, public ::testing::WithParamInterface<CheckCase> {};

// A check that passes must print nothing, so the expected text stays empty when the phrase is
// null. A float checked as Whole gives "5002: Error with parameter 1 in function "TestCheck": Must
// be a whole number." without a variable name, since Make returns temporaries.
TEST_P(ArgCheckTest, AcceptsOrEndsWithItsPhrase) {
    const CheckCase& c = GetParam();
    std::string expected;
    if (c.phrase)
        expected = std::string("5002: Error with parameter 1 in function \"TestCheck\": ") +
                   c.phrase + ".\n";
    EXPECT_EQ(Checked(Make(c.shape), c.check), expected);
}

// Raised by the checks for numbers and structures when they are given an array, whatever it holds.
constexpr const char* NotArray = "Must not be an array";
// Shared by the String and Bytes checks, which refuse scalars, arrays of other types, byte arrays
// of two dimensions and byte arrays without storage.
constexpr const char* CharacterArray = "Must be an array of characters";

// Some rows are easy to misjudge. Whole accepts a byte while Long insists on an integer. A matrix
// row passes as text because one dimension is left, yet the matrix itself does not. A byte array
// without storage fails String and Bytes but passes Array, which looks at the shape alone.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgCheckTest,
    ::testing::Values(CheckCase{Shape::Byte, ArgCheck::Whole, nullptr},
                      CheckCase{Shape::Int, ArgCheck::Whole, nullptr},
                      CheckCase{Shape::Float, ArgCheck::Whole, "Must be a whole number"},
                      CheckCase{Shape::Undefined, ArgCheck::Whole, "Must be a whole number"},
                      CheckCase{Shape::Struct, ArgCheck::Whole, "Must be a whole number"},
                      // The shape is judged first: a byte array is not a number.
                      CheckCase{Shape::Text, ArgCheck::Whole, NotArray},
                      CheckCase{Shape::Float, ArgCheck::Numeric, nullptr},
                      CheckCase{Shape::Byte, ArgCheck::Numeric, nullptr},
                      CheckCase{Shape::Struct, ArgCheck::Numeric, "Must be numeric"},
                      CheckCase{Shape::IntArray, ArgCheck::Numeric, NotArray},
                      CheckCase{Shape::Int, ArgCheck::Long, nullptr},
                      CheckCase{Shape::Byte, ArgCheck::Long, "Must be LONG"},
                      CheckCase{Shape::Float, ArgCheck::Long, "Must be LONG"},
                      CheckCase{Shape::MatrixRow, ArgCheck::Long, NotArray},
                      CheckCase{Shape::Struct, ArgCheck::Struct, nullptr},
                      CheckCase{Shape::Int, ArgCheck::Struct, "Must be a structure"},
                      CheckCase{Shape::StructArray, ArgCheck::Struct, NotArray},
                      CheckCase{Shape::Text, ArgCheck::String, nullptr},
                      CheckCase{Shape::Bytes, ArgCheck::String, nullptr},
                      CheckCase{Shape::MatrixRow, ArgCheck::String, nullptr},
                      CheckCase{Shape::Int, ArgCheck::String, CharacterArray},
                      CheckCase{Shape::NullText, ArgCheck::String, CharacterArray},
                      CheckCase{Shape::IntArray, ArgCheck::String, CharacterArray},
                      CheckCase{Shape::Matrix, ArgCheck::String, CharacterArray},
                      CheckCase{Shape::Bytes, ArgCheck::Bytes, nullptr},
                      CheckCase{Shape::NullText, ArgCheck::Bytes, CharacterArray},
                      CheckCase{Shape::Float, ArgCheck::Bytes, CharacterArray},
                      CheckCase{Shape::IntArray, ArgCheck::Array, nullptr},
                      CheckCase{Shape::Matrix, ArgCheck::Array, nullptr},
                      CheckCase{Shape::NullText, ArgCheck::Array, nullptr},
                      CheckCase{Shape::Int, ArgCheck::Array, "Must be an array"},
                      CheckCase{Shape::Struct, ArgCheck::Array, "Must be an array"}));

using ArgCheckMessageTest = ArgCheckFixture;

// Index 1 is reported as parameter 2, because messages count from one. The name in brackets comes
// from the variable that holds the value; the temporary in the second call has none, so the
// brackets go too.
TEST_F(ArgCheckMessageTest, NamesTheParameterAndTheVariableThatHoldsTheValue) {
    Value* buf = Var("buf");
    Set(buf, Lit("3"));
    EXPECT_EQ(Checked(buf, ArgCheck::String, 1),
              "5002: Error with parameter 2 (buf) in function \"TestCheck\": "
              "Must be an array of characters.\n");
    EXPECT_EQ(Checked(Make(Shape::Int), ArgCheck::String, 2),
              "5002: Error with parameter 3 in function \"TestCheck\": "
              "Must be an array of characters.\n");
}

// The path is built from the outermost variable down to the member, joined with dots. The variable
// s itself is reported by its plain name.
TEST_F(ArgCheckMessageTest, AMemberIsNamedByItsPath) {
    Value* s = Var("s");
    Value* x = Field(Field(s, "inner"), "x");
    Set(x, Lit("1.5"));
    EXPECT_EQ(Checked(x, ArgCheck::Whole),
              "5002: Error with parameter 1 (s.inner.x) in function \"TestCheck\": "
              "Must be a whole number.\n");
    EXPECT_EQ(Checked(s, ArgCheck::Numeric),
              "5002: Error with parameter 1 (s) in function \"TestCheck\": Must be numeric.\n");
}

// A name one character too long is left out altogether and not cut short, so its message reads the
// same as that of a temporary.
TEST_F(ArgCheckMessageTest, APathThatDoesNotFitIsNotNamed) {
    // 96 characters and the terminator fill the buffer.
    std::string fits(96, 'f');
    std::string longer(97, 'g');
    Value* named = Var(fits.c_str());
    Value* unnamed = Var(longer.c_str());
    Set(named, Lit("1.5"));
    Set(unnamed, Lit("1.5"));
    EXPECT_EQ(Checked(named, ArgCheck::Long), "5002: Error with parameter 1 (" + fits +
                                                  ") in function \"TestCheck\": Must be LONG.\n");
    EXPECT_EQ(Checked(unnamed, ArgCheck::Long),
              "5002: Error with parameter 1 in function \"TestCheck\": Must be LONG.\n");
}

// CheckValue judges a value that need not be an argument, so the message has no number to give.
// The name is still added when a variable holds the value.
TEST_F(ArgCheckMessageTest, CheckValueHasNoParameterNumber) {
    Value* list = Var("list");
    Set(list, Lit("{1,2}"));
    // The call has no arguments; it supplies the function name for the message and the run state
    // that the error changes.
    InterpContext* call = BeginCall(check, {});
    // The array is refused for its shape before its type is looked at, so the phrase is "Must not
    // be an array" and not "Must be a structure".
    EXPECT_FALSE(CheckValue(call, list, ArgCheck::Struct));
    EXPECT_EQ(Messages(), "5002: Error with parameter (list) in function \"TestCheck\": "
                          "Must not be an array.\n");
    EndCall(call);
    host.output.clear();

    call = BeginCall(check, {});
    EXPECT_FALSE(CheckValue(call, Make(Shape::Float), ArgCheck::Whole));
    EXPECT_EQ(Messages(), "5002: Error with parameter in function \"TestCheck\": "
                          "Must be a whole number.\n");
    EndCall(call);
}

// The String check changes its argument: it sets the mark and adds the closing zero, so the two
// stored bytes become three. The Bytes check must leave both alone, because binary data has no
// terminator.
TEST_F(ArgCheckMessageTest, StringMarksTheArrayAndBytesDoesNot) {
    Value* raw = Make(Shape::Bytes);
    EXPECT_EQ(Checked(raw, ArgCheck::Bytes), "");
    EXPECT_FALSE(raw->block->isString);
    EXPECT_EQ(Stored(raw), (std::vector<int32_t>{'a', 'b'}));
    EXPECT_EQ(Checked(raw, ArgCheck::String), "");
    EXPECT_TRUE(raw->block->isString);
    EXPECT_EQ(Stored(raw), (std::vector<int32_t>{'a', 'b', 0}));
}

// One argument was passed and index 1 asks for the second. That is a different error from a wrong
// type, and the result is null, so callers must test it before use.
TEST_F(ArgCheckMessageTest, MissingArgumentIs1404) {
    InterpContext* call = BeginCall(check, {Lit("1")});
    EXPECT_EQ(CheckedArg(call, 1, ArgCheck::Whole), nullptr);
    EXPECT_EQ(Messages(),
              "1404: Expected parameter 2 has not been passed to function \"TestCheck\".\n");
    EndCall(call);
}

// A shape and the truth expected of it. Shapes that raise an error have no truth and are tested
// further down.
struct TruthCase {
    Shape shape;
    bool truth;
};

class ArgTruthTest : public ArgCheckFixture, public ::testing::WithParamInterface<TruthCase> {};

TEST_P(ArgTruthTest, TruthOfEachKindOfValue) {
    const TruthCase& c = GetParam();
    InterpContext* call = BeginCall(check, {Make(c.shape)});
    // Starts as the opposite of the expected answer, so the test fails if ArgTruth reports success
    // without writing the result.
    bool truth = !c.truth;
    EXPECT_TRUE(ArgTruth(call, 0, &truth));
    EXPECT_EQ(truth, c.truth);
    EndCall(call);
    EXPECT_EQ(host.output, "");
}

// An array is true when it has storage, whatever its elements hold, so only the text without a
// block is false here.
INSTANTIATE_TEST_SUITE_P(Table, ArgTruthTest,
                         ::testing::Values(TruthCase{Shape::Int, true},
                                           TruthCase{Shape::Float, true},
                                           TruthCase{Shape::Byte, true},
                                           TruthCase{Shape::Text, true},
                                           TruthCase{Shape::NullText, false}));

// Zero is false both as an integer and as a float. The other arguments have no truth: ArgTruth
// returns false for them and raises an error that depends on the kind of value.
TEST_F(ArgCheckMessageTest, TruthOfZeroStructureAndUndefinedArguments) {
    // Undefined values are passed in two ways: held by the variable u, which the message can name
    // (1607), and as a temporary without a name (1608).
    Value* undefined = Var("u");
    InterpContext* call = BeginCall(
        check, {Lit("0"), Lit("0.0"), Make(Shape::Struct), undefined, Make(Shape::Undefined)});
    bool truth = true;
    EXPECT_TRUE(ArgTruth(call, 0, &truth));
    EXPECT_FALSE(truth);
    truth = true;
    EXPECT_TRUE(ArgTruth(call, 1, &truth));
    EXPECT_FALSE(truth);
    // In the order of the arguments from index 2 on. The last one belongs to index 5, which lies
    // past the five that were passed and is therefore reported as parameter 6.
    std::string expected[] = {
        "1606: Cannot evaluate Boolean value of a structure.\n",
        "1607: Variable \"u\" is undefined.\n",
        "1608: Function returned no value (void), or variable is undefined.\n",
        "1404: Expected parameter 6 has not been passed to function \"TestCheck\".\n",
    };
    for (uint32_t index = 2; index < 6; ++index) {
        // Each round starts from a normal run state and empty output, so one error cannot hide or
        // add to the next.
        call->runState = RunState::Normal;
        host.output.clear();
        EXPECT_FALSE(ArgTruth(call, index, &truth));
        EXPECT_EQ(Messages(), expected[index - 2]);
    }
    EndCall(call);
}

} // namespace
