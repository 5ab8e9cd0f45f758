// Comparison, truth and the naming of undefined variables in 1607.
#include "support/EvalTestSupport.h"

#include "core/eval/LocalSlots.h"
#include "core/eval/Scope.h"
#include "core/frontend/FunctionTable.h"

#include <functional>

namespace {

class ValueCompareTest : public EvalTest {
protected:
    Value* Str(const char* name, const char* text) {
        Value* value = Var(name);
        Set(value, Lit(text));
        return value;
    }
    // yFirst changes only the order in which the members are created; x and y keep their own
    // numbers. This gives structures with equal contents but a different member order.
    Value* Point(const char* name, const char* x, const char* y, bool yFirst) {
        Value* value = Var(name);
        const char* names[] = {yFirst ? "y" : "x", yFirst ? "x" : "y"};
        const char* numbers[] = {yFirst ? y : x, yFirst ? x : y};
        for (int i = 0; i < 2; ++i)
            Set(Field(value, names[i]), Lit(numbers[i]));
        return value;
    }
};

// Reduces a result to -1, 0 or 1, so that the tests depend on the order Compare reports and not on
// the size of its number.
int Sign(int32_t number) { return number < 0 ? -1 : number > 0 ? 1 : 0; }

TEST_F(ValueCompareTest, Table) {
    struct Case {
        const char* name;
        // A function instead of ready values, because rows reuse names such as p and a; the
        // variables must not exist before their row runs.
        std::function<std::pair<Value*, Value*>()> operands;
        int sign;
    };
    // A structure against a number gives 1 on either side, so swapping the operands does not
    // always reverse the sign. Structures are matched by member name, so creation order does not
    // matter; with y as 2 and 3 the result is -1. Text against a literal is compared by content.
    const Case cases[] = {
        {"IntegerAndEqualFloat", [&] { return std::pair(Lit("3"), Lit("3.0")); }, 0},
        {"ByteAndInteger", [&] { return std::pair(Lit("'a'"), Lit("97")); }, 0},
        {"SmallerInteger", [&] { return std::pair(Lit("2"), Lit("3")); }, -1},
        {"StructureAndInteger", [&] { return std::pair(Point("p", "1", "2", false), Lit("1")); },
         1},
        {"IntegerAndStructure", [&] { return std::pair(Lit("1"), Point("p", "1", "2", false)); },
         1},
        {"BothUndefined", [&] { return std::pair(Var("u"), Var("v")); }, 0},
        {"StructuresInAnyOrder",
         [&] { return std::pair(Point("p", "1", "2", false), Point("q", "1", "2", true)); }, 0},
        {"StructuresWithDifferentMember",
         [&] { return std::pair(Point("p", "1", "2", false), Point("q", "1", "3", true)); }, -1},
        {"VariableAndEqualLiteral", [&] { return std::pair(Str("a", "\"abc\""), Lit("\"abc\"")); },
         0},
        {"VariableAndGreaterLiteral",
         [&] { return std::pair(Str("a", "\"abc\""), Lit("\"abd\"")); }, -1},
        {"LiteralAndShorterVariable", [&] { return std::pair(Lit("\"ab\""), Str("a", "\"a\"")); },
         1},
        {"ZeroAndArray", [&] { return std::pair(Lit("0"), Lit("{1}")); }, -1},
        {"ArrayAndZero", [&] { return std::pair(Lit("{1}"), Lit("0")); }, 1},
        {"ZeroAndEmptyArray",
         [&] {
             Value* a = Str("a", "{1}");
             // Leaves a as an array without storage, which equals 0, whereas {1} is greater than
             // 0.
             ReleaseStorage(a);
             return std::pair(Lit("0"), a);
         },
         0},
        {"FewerDimensions",
         [&] {
             Value* m = Var("m");
             Set(At(At(m, 0), 0), Lit("1"));
             return std::pair(Lit("{1}"), m);
         },
         -1},
    };
    for (const Case& c : cases) {
        auto [a, b] = c.operands();
        EXPECT_EQ(Sign(Compare(a, b)), c.sign) << c.name;
        // Removes the row's variables, so the next row starts without them.
        ClearScope(cx->globals);
    }
}

TEST_F(ValueCompareTest, EqualTextInSeparateVariablesIsUnequalButAFixedOrder) {
    // Neither side is a literal here, so the equal contents do not count: the two arrays are
    // separate. The order between them must still be consistent, so swapping them reverses the
    // sign.
    Value* a = Str("a", "\"abc\"");
    Value* b = Str("b", "\"abc\"");
    int32_t ab = Compare(a, b);
    EXPECT_NE(ab, 0);
    EXPECT_EQ(Sign(Compare(b, a)), -Sign(ab));
    int32_t difference = 0;
    // A difference needs both operands in the same array, so here it fails and reports 1703.
    EXPECT_FALSE(PointerDifference(cx, a, b, &difference));
    EXPECT_NE(host.output.find("1703: Array differences"), std::string::npos);
}

TEST_F(ValueCompareTest, Truth) {
    struct Case {
        const char* literal;
        bool truth;
    };
    // An array or text is true because it exists, whatever it holds: the empty text and {0} are
    // both true, while the plain number 0 is false.
    const Case cases[] = {{"0", false},  {"5", true},    {"0.0", false}, {"0.25", true},
                          {"'a'", true}, {"\"\"", true}, {"{0}", true}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a call that succeeds without writing
        // its result fails the row.
        bool truth = !c.truth;
        ASSERT_TRUE(Truth(Lit(c.literal), cx, &truth)) << c.literal;
        EXPECT_EQ(truth, c.truth) << c.literal;
    }
    Value* empty = Str("e", "{1}");
    // Without storage the array turns false, although its variable still exists.
    ReleaseStorage(empty);
    bool truth = true;
    ASSERT_TRUE(Truth(empty, cx, &truth));
    EXPECT_FALSE(truth);

    Value* s = Var("s");
    Field(s, "m");
    EXPECT_FALSE(Truth(s, cx, &truth));
    EXPECT_NE(host.output.find("1606: Cannot evaluate Boolean value of a structure."),
              std::string::npos);
}

struct NameCase {
    const char* name;
    std::function<Value*(ValueCompareTest*)> undefined;
    const char* message;
};

// Reports 1607 or 1608 for a value found (or not) by the name search.
class UndefinedNameTest : public ValueCompareTest {
protected:
    std::string Report(Value* value) {
        // Output and run state left by an earlier report would carry over, so both are reset
        // before the next one.
        host.output.clear();
        cx->runState = RunState::Normal;
        EXPECT_FALSE(IsDefined(value, cx));
        return host.output;
    }
};

TEST_F(UndefinedNameTest, NamesVariablesAndMemberPaths) {
    // Gives the search a variable that does not match, so it has to go past it to find x.
    Var("first");
    EXPECT_NE(Report(Var("x")).find("1607: Variable \"x\" is undefined."), std::string::npos);

    Value* point = Var("point");
    Value* y = Field(Field(point, "inner"), "y");
    EXPECT_NE(Report(y).find("\"point.inner.y\""), std::string::npos);

    // With ".m" and ".tail" the path comes to 95 + 2 + 5 = 102 characters. The report then gives
    // no name and uses 1608, the message for a value without a known variable.
    std::string longName(95, 'n');
    Value* deep = Field(Field(Var(longName.c_str()), "m"), "tail");
    EXPECT_NE(Report(deep).find("1608: Function returned no value"), std::string::npos);

    EXPECT_NE(Report(Keep(NewValue(TypeUndefined, 0))).find("1608:"), std::string::npos);
}

TEST_F(UndefinedNameTest, NamesParametersAndLocalsOfTheRunningFunction) {
    FunctionDef function{};
    function.name = const_cast<char*>("f");
    function.isScript = 1;
    // Parameters come first and locals follow, with parameterCount as the border: slot 0 of the
    // locals has the name at index 1 + 0, "local".
    char* names[] = {const_cast<char*>("param"), const_cast<char*>("local")};
    function.localNames = names;
    function.localNameCount = 2;
    function.parameterCount = 1;
    Value* argument = Keep(NewValue(TypeUndefined, 0));
    InterpContext* call = CreateChildContext(cx, &function, nullptr, 1, 0);
    call->locals = NewLocalSlots(1, &argument, 1);
    Value* local = LocalSlot(call, 0);
    ASSERT_NE(local, nullptr);

    // The check runs in the context of a built-in called from f. printf has no names of its own
    // here, so the report has to take them from the calling script function.
    InterpContext* builtin = CreateChildContext(call, nullptr, nullptr, 0, 0);
    FunctionDef printf{};
    printf.name = const_cast<char*>("printf");
    builtin->function = &printf;
    cx->runState = RunState::Normal;
    EXPECT_FALSE(IsDefined(local, builtin));
    EXPECT_NE(host.output.find("\"local\""), std::string::npos);
    host.output.clear();
    // The first report was raised through this context, so its state is set back before the second
    // check.
    builtin->runState = RunState::Normal;
    EXPECT_FALSE(IsDefined(argument, builtin));
    EXPECT_NE(host.output.find("\"param\""), std::string::npos);

    // The child goes before its parent, and both go while the function and name table on the stack
    // still exist.
    DestroyContext(builtin);
    DestroyContext(call);
}

} // namespace
