// The input engine: retyping of targets, what each conversion reads and
// stores, the counts and EOF, and the format errors.
#include "lib/ScanEngine.h"
#include "support/FormatTestSupport.h"

#include <cstdio>
#include <string>

namespace {

class ScanEngineTest : public FormatTest {
protected:
    // A fresh global variable holding `value` (undefined when null).
    Value* VarWith(const char* name, Value* value) {
        Value* variable = Var(name);
        if (value)
            Set(variable, value);
        return variable;
    }
    // Runs a format that must fail on a fixed input. Scan gives -2 for a raised error, distinct
    // from the -1 for end of input. The run state is put back to Normal at the end so that the
    // calls after it in the same test can go on.
    void ExpectError(const std::string& format, std::vector<Value*> targets, const char* message) {
        host.output.clear();
        cx->runState = RunState::Normal;
        EXPECT_EQ(Scan("1 2 3", format, std::move(targets)), -2) << format;
        EXPECT_EQ(Message(), message) << format;
        cx->runState = RunState::Normal;
    }
};

TEST_F(ScanEngineTest, WordAndNumberIntoUndefinedVariables) {
    Value* number = Var("n");
    Value* word = Var("w");
    EXPECT_EQ(Scan("12 ab", "%d %s", {number, word}), 2);
    EXPECT_EQ(Describe(number), "12");
    EXPECT_EQ(Describe(word), "\"ab\"");
    EXPECT_TRUE(IsString(word));
}

// One conversion into a target that starts as `before`.
TEST_F(ScanEngineTest, TargetsTakeTheTypeTheirConversionNeeds) {
    struct Case {
        const char* input;
        const char* format;
        Value* before; // null: undefined
        const char* after;
    };
    // Describe marks floats with "f" and bytes with "b", so the last column checks the type as
    // well as the value. 300 into a byte leaves 300 - 256 = 44, and 2.75 into an integer leaves 2.
    // Decimal input past the 32-bit range stops at its limits, while hexadecimal "1ffffffff" stops
    // at ffffffff, which reads as -1. In "%[]]" the first "]" belongs to the set and the second
    // closes it.
    Case cases[] = {
        {"7", "%d", nullptr, "7"},
        {"7", "%d", Float(1.5), "7f"}, // a numeric target keeps its type
        {"300", "%d", Byte(1), "44b"}, // and takes the number converted
        {"2.75", "%f", nullptr, "2.75f"},
        {"2.75", "%f", Whole(9), "2"},
        {"2.75", "%e", Str("old"), "2.75f"}, // an array becomes a scalar
        {"A", "%c", nullptr, "65b"},
        {"A", "%c", Whole(0), "65"},
        {"A", "%c", Str("xy"), "65b"},
        {"5", "%d", Str("abc"), "5"},
        {"ff", "%x", nullptr, "255"},
        {"FF", "%X", nullptr, "255"}, // conversions are read in either case
        {"17", "%o", nullptr, "15"},
        {"0x1f", "%i", nullptr, "31"},
        {"-017", "%i", nullptr, "-15"},
        {"42", "%i", nullptr, "42"},
        {"-1", "%u", nullptr, "-1"},
        {"ffffffff", "%x", nullptr, "-1"}, // the 32-bit pattern
        {"80000000", "%x", nullptr, "-2147483648"},
        {"4294967296", "%d", nullptr, "2147483647"}, // as strtol with a 32-bit long
        {"-9999999999", "%d", nullptr, "-2147483648"},
        {"1ffffffff", "%x", nullptr, "-1"},
        {"1.5", "%F", nullptr, "1.5f"},
        {"1e5", "%g", nullptr, "100000f"},
        {"-.5", "%f", nullptr, "-0.5f"},
        {"0x1p4", "%f", nullptr, "16f"},
        {"-Infinity", "%f", nullptr, "-inff"},
        {"12345", "%3d", nullptr, "123"},
        {"abcdefgh", "%5s", nullptr, "\"abcde\""},
        {"  lead", "%s", nullptr, "\"lead\""},
        {"abcabxd", "%[a-c]", nullptr, "\"abcab\""},
        {"hello world,5", "%[^,]", nullptr, "\"hello world\""},
        {"]]x", "%[]]", nullptr, "\"]]\""},
    };
    int index = 0;
    for (const Case& c : cases) {
        char name[16];
        // Each row gets a variable of its own, t0, t1 and so on, so the type left by one row
        // cannot affect the next.
        snprintf(name, sizeof name, "t%d", index++);
        Value* target = VarWith(name, c.before);
        EXPECT_EQ(Scan(c.input, c.format, {target}), 1) << c.format << " on " << c.input;
        EXPECT_EQ(Describe(target), c.after) << c.format << " on " << c.input;
    }
}

TEST_F(ScanEngineTest, CharactersWithAWidthAreExactlyThatManyBytes) {
    Value* chars = Var("c");
    // "%3c" neither skips blanks nor stops at them: it takes 'a', the space and 'c' and leaves
    // "def" unread. With no zero stored behind them the bytes do not count as a string.
    EXPECT_EQ(Scan("a cdef", "%3c", {chars}), 1);
    EXPECT_EQ(Stored(chars), (std::vector<int32_t>{'a', ' ', 'c'})); // no terminator
    EXPECT_FALSE(IsString(chars));
    // Fewer characters than the width: not assigned.
    Value* few = Var("few");
    // Two bytes cannot fill a width of three, so the count is 0 and neither character reaches the
    // target.
    EXPECT_EQ(Scan("ab", "%3c", {few}), 0);
    EXPECT_EQ(Stored(few), (std::vector<int32_t>{0}));
}

TEST_F(ScanEngineTest, SuppressedConversionsTakeNoTarget) {
    Value* first = Var("a");
    Value* second = Var("b");
    // "%*d" reads the 1 and drops it without using a target or adding to the count, so the first
    // target gets the 2. The second target is surplus and is not even retyped.
    EXPECT_EQ(Scan("1 2", "%*d %d", {first, second}), 1);
    EXPECT_EQ(Describe(first), "2");
    EXPECT_EQ(Describe(second), "undefined");
    EXPECT_EQ(Scan("skip 9", "%*s%d", {second}), 1);
    EXPECT_EQ(Describe(second), "9");
}

TEST_F(ScanEngineTest, CountsStopAtTheFirstFailure) {
    struct Case {
        const char* input;
        const char* format;
        int32_t result;
        const char* first;
        const char* second;
    };
    // The result is -1 only when the input runs out before a conversion has completed or met a
    // wrong character. So "x" under "%d" gives 0, and "1" under "%*d %d" gives 0 because the
    // suppressed conversion did complete. Matching a literal adds nothing: "50%" under "%d%%"
    // counts 1.
    Case cases[] = {
        {"", "%d", -1, "undefined", "undefined"},
        {"   ", "%d %d", -1, "undefined", "undefined"},
        {"", "x%d", -1, "undefined", "undefined"},
        {"5", "%d %d", 1, "5", "undefined"},
        {"5 x", "%d%d", 1, "5", "undefined"},
        {"x", "%d", 0, "undefined", "undefined"},
        {"1,2", "%d,%d", 2, "1", "2"},
        {"1;2", "%d,%d", 1, "1", "undefined"},
        {"50%", "%d%%", 1, "50", "undefined"},
        {"50 %7", "%d %% %d", 2, "50", "7"},
        {"1e", "%f", 0, "undefined", "undefined"}, // a prefix of a number is no number
        {"0x", "%x", 0, "undefined", "undefined"},
        {"-", "%d", 0, "undefined", "undefined"},
        {"1 2", "%*d", 0, "undefined", "undefined"},
        {"1", "%*d %d", 0, "undefined", "undefined"}, // a conversion completed: not EOF
    };
    for (const Case& c : cases) {
        // The targets are read before the retype shows: undefined means not stored.
        Value* first = Keep(NewValue(TypeUndefined, 0));
        Value* second = Keep(NewValue(TypeUndefined, 0));
        int32_t result = Scan(c.input, c.format, {first, second});
        EXPECT_EQ(result, c.result) << c.format << " on \"" << c.input << "\"";
        // Targets are retyped before anything is read, so one that received no value ends as a
        // scalar zero. This turns such a zero back into "undefined" for the comparison. A zero
        // that was really read would look the same, so no row may expect one.
        auto shown = [](Value* v) {
            return TypeOf(v) != TypeUndefined && IsScalar(v) && ScalarAsInteger(v) == 0
                       ? std::string("undefined")
                       : Describe(v);
        };
        EXPECT_EQ(shown(first), c.first) << c.format << " on \"" << c.input << "\"";
        EXPECT_EQ(shown(second), c.second) << c.format << " on \"" << c.input << "\"";
    }
}

TEST_F(ScanEngineTest, EndOfInputChangesNoValue) {
    Value* kept = VarWith("kept", Whole(77));
    // The target is already numeric and keeps its type, and with nothing read its 77 stays.
    EXPECT_EQ(Scan("", "%d", {kept}), -1);
    EXPECT_EQ(Describe(kept), "77");
}

TEST_F(ScanEngineTest, AStringWithoutWidthReadsAtMostAThousandCharacters) {
    Value* first = Var("first");
    Value* second = Var("second");
    std::string word(1500, 'w');
    ValueArguments arguments({first, second}, "sscanf", 2);
    FormatJob job("%s%[w]", &arguments);
    // The three steps depend on each other: the walk fills the job with the rewritten format and
    // the items, the scan reads by them and returns a count, and the store hands that many values
    // to the targets.
    ASSERT_TRUE(WalkScanFormat(cx, &job));
    // A conversion without a width is given 1000, so the 1500 letters divide into 1000 for the
    // first target and the remaining 500 for the second.
    EXPECT_EQ(job.rewritten, "%1000s%1000[w]");
    StringScanInput input(word.c_str());
    int32_t count = ScanWalkedJob(&job, &input);
    EXPECT_EQ(count, 2);
    StoreScannedItems(&job, count);
    EXPECT_EQ(Text(first), std::string(1000, 'w'));
    EXPECT_EQ(Text(second), std::string(500, 'w'));
}

TEST_F(ScanEngineTest, RewritesIntegerAndFloatConversionsToTheirLongForm) {
    Value* a = Var("a");
    Value* b = Var("b");
    Value* c = Var("c");
    Value* d = Var("d");
    ValueArguments arguments({a, b, c, d}, "sscanf", 2);
    FormatJob job("%5d,%*x %G %c%4c%%", &arguments);
    ASSERT_TRUE(WalkScanFormat(cx, &job));
    // The "l" goes after the star and the width, directly before the conversion letter, and
    // suppressed conversions get it too. "%c", "%4c" and "%%" pass through unchanged.
    EXPECT_EQ(job.rewritten, "%5ld,%*lx %lG %c%4c%%");
    // The suppressed "%*x" is rewritten but makes no item, so the items line up with the targets a
    // to d.
    ASSERT_EQ(job.items.size(), 4u);
    EXPECT_EQ(job.items[0].kind, ItemKind::Long);
    // "%G" is the second item, since the suppressed conversion before it is not counted.
    EXPECT_EQ(job.items[1].kind, ItemKind::Double);
    EXPECT_EQ(job.items[2].kind, ItemKind::Char);
    EXPECT_EQ(job.items[3].kind, ItemKind::CharacterBuffer);
    // The size is the width in bytes, with nothing added for a terminator.
    EXPECT_EQ(job.items[3].size, 4u);
}

TEST_F(ScanEngineTest, FormatErrors) {
    Value* x = Var("x");
    Value* y = Var("y");
    ExpectError("%0d", {x}, "5104: Zero width is invalid.");
    ExpectError("%[abc", {x}, "5105: \"]\" character not found in scanf format string.");
    ExpectError("%q", {x}, "5106: Unrecognized Type character \"q\" in ?scanf format.");
    ExpectError("%ld", {x}, "5106: Unrecognized Type character \"l\" in ?scanf format.");
    ExpectError("%p", {x}, "5106: Unrecognized Type character \"p\" in ?scanf format.");
    // The second target is needed here: without it the lone "%" would fail for a missing parameter
    // before its type character was examined.
    ExpectError("%d %", {x, y}, "5106: Unrecognized Type character \"%\" in ?scanf format.");
    // The input and the format are parameters 1 and 2, so the second target is parameter 4.
    ExpectError("%d %d", {x},
                "1404: Expected parameter 4 has not been passed to function \"sscanf\".");
    // The target is taken before the conversion is looked at.
    ExpectError("%q", {}, "1404: Expected parameter 3 has not been passed to function \"sscanf\".");
    Value* numbers = Var("numbers");
    ASSERT_TRUE(Retype(numbers, cx, TypeInteger, 1));
    // "%s" needs a byte array, and a single element of an integer array cannot be turned into one.
    ExpectError("%s", {At(numbers, 1)},
                "1610: Cannot change variable type if it is an element of array.");
}

TEST_F(ScanEngineTest, TargetsBeforeAFailingConversionAreAlreadyRetyped) {
    Value* word = Var("word");
    Value* number = VarWith("number", Whole(4));
    // The whole format is walked before any input is read. By the time "%q" fails, word has become
    // an empty string; number was numeric already, so it keeps its type and its 4.
    EXPECT_EQ(Scan("abc 5", "%s %d %q", {word, number, Var("z")}), -2);
    EXPECT_TRUE(IsString(word));
    EXPECT_EQ(Text(word), ""); // nothing was read
    EXPECT_EQ(Describe(number), "4");
    cx->runState = RunState::Normal;
}

TEST_F(ScanEngineTest, ATargetMayHoldTheFormatOrTheInput) {
    Value* text = Var("text");
    ASSERT_TRUE(AssignString(text, cx, "%d", 2));
    // The variable starts as a string and has to become an integer before the 31 can be stored in
    // it.
    ValueArguments arguments({text}, "sscanf", 2);
    StringScanInput input("31");
    int32_t result = 0;
    ASSERT_TRUE(ScanFormatted(cx, "%d", &arguments, &input, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Describe(text), "31");
}

// A stream-like reader: the characters after the scan are still there.
TEST_F(ScanEngineTest, ReadsThroughCallbacksLeavingTheRestUnread) {
    struct Reader {
        std::string text;
        size_t at = 0;
    } reader{"12abc"};
    // Bytes are returned as unsigned char, so that a byte of 0xFF is not mistaken for EOF. At the
    // end the position does not move.
    auto get = [](void* state) {
        auto* r = static_cast<Reader*>(state);
        return r->at < r->text.size() ? static_cast<unsigned char>(r->text[r->at++]) : EOF;
    };
    // Stepping back ignores the character it is given, so it is right only for the character just
    // read and not after EOF, where the position did not advance.
    auto unget = [](void* state, int) { --static_cast<Reader*>(state)->at; };
    CallbackScanInput input(get, unget, &reader);
    Value* number = Var("number");
    ValueArguments arguments({number}, "fscanf", 2);
    int32_t result = 0;
    ASSERT_TRUE(ScanFormatted(cx, "%d", &arguments, &input, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Describe(number), "12");
    // "%d" has to read the 'a' to learn that the number has ended, and must then give it back;
    // this checks that it did.
    EXPECT_EQ(input.Get(), 'a');
}

} // namespace
