// The output engine's conversions of script values, its errors, and the
// sprintf store into a growing byte array.
#include "lib/PrintEngine.h"
#include "support/FormatTestSupport.h"

#include <string>

namespace {

using PrintEngineTest = FormatTest;

// Each row gives Print one value and compares the text. Many rows pair a conversion with a value
// of another type, so the value has to be converted before it is formatted: 2.9 under "%d" drops
// its fraction and gives 2, and -2.9 gives -2, towards zero rather than down to -3.
TEST_F(PrintEngineTest, ConvertsValuesToTheTypeOfTheirConversion) {
    struct Case {
        const char* format;
        Value* value;
        const char* want;
    };
    // Under "%c" only the low byte counts: 321 - 256 = 65, which is 'A', while 66.7 first
    // truncates to 66, 'B'. Unsigned conversions show the 32-bit pattern of a negative number, so
    // -2 becomes 4294967296 - 2 = 4294967294. Byte(200) prints as 200 and not -56, because bytes
    // are unsigned here. With both flags in "%+ d" the plus wins over the space.
    Case cases[] = {
        {"%5.2f", Whole(3), " 3.00"},     {"%d", Float(2.9), "2"},
        {"%d", Float(-2.9), "-2"},        {"%c", Whole(321), "A"},
        {"%c", Float(66.7), "B"},         {"%c", Byte(97), "a"},
        {"%x", Whole(-1), "ffffffff"},    {"%X", Whole(INT32_MIN), "80000000"},
        {"%o", Whole(-1), "37777777777"}, {"%u", Whole(-2), "4294967294"},
        {"%#x", Byte(255), "0xff"},       {"%d", Byte(200), "200"},
        {"%.3e", Byte(7), "7.000e+00"},   {"%g", Whole(1000000), "1e+06"},
        {"%i", Whole(-17), "-17"},        {"%s", Str("text"), "text"},
        {"%-6s|", Str("ab"), "ab    |"},  {"%.2s", Str("abcdef"), "ab"},
        {"%05d", Whole(-42), "-0042"},    {"%+ d", Whole(5), "+5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Print(c.format, {c.value}), c.want) << c.format << " of " << Describe(c.value);
}

TEST_F(PrintEngineTest, StarsTakeValuesBeforeTheirConversion) {
    // The star uses up the first value as the width, and the conversion takes the next one: width
    // 5 puts three spaces before "42".
    EXPECT_EQ(Print("%*d", {Whole(5), Whole(42)}), "   42");
    EXPECT_EQ(Print("%-*d|", {Whole(5), Whole(42)}), "42   |");
    EXPECT_EQ(Print("%*d|", {Whole(-5), Whole(42)}), "42   |");     // negative: left-justified
    EXPECT_EQ(Print("%.*f", {Float(2.9), Float(3.14159)}), "3.14"); // a float star truncates
    // Two stars take their values in the order width, precision, and the text comes third:
    // precision 2 cuts "abc" to "ab", then width 6 adds four spaces in front.
    EXPECT_EQ(Print("%*.*s|", {Whole(6), Whole(2), Str("abc")}), "    ab|");
}

TEST_F(PrintEngineTest, PercentSignsTakeNoValue) {
    EXPECT_EQ(Print("100%%", {}), "100%");
    // "%%d" prints a percent sign and then a plain "d", so the 3 is still there for the real "%d"
    // that follows.
    EXPECT_EQ(Print("%%d %d%%", {Whole(3)}), "%d 3%");
}

TEST_F(PrintEngineTest, LeftoverValuesAreIgnored) {
    EXPECT_EQ(Print("%d", {Whole(1), Whole(2), Str("x")}), "1");
}

TEST_F(PrintEngineTest, ACharacterZeroIsPartOfTheText) {
    // The expected string needs its explicit length of 3. Built from the literal alone it would
    // end at the zero and hold just "a".
    EXPECT_EQ(Print("a%cb", {Whole(0)}), std::string("a\0b", 3));
}

// Each raises and prints nothing.
TEST_F(PrintEngineTest, RejectsWhatTheWalkCannotPass) {
    struct Case {
        const char* format;
        std::vector<Value*> values;
        const char* message;
    };
    // Parameter numbers in the messages count the format as parameter 1, so the first value is
    // parameter 2, and "%d %d" with one value misses parameter 3. A star counts as a value too:
    // "%*d" with one value spends it on the width and misses parameter 3 as well. A format that
    // ends inside a conversion, such as "%5", is reported with "%" as its specifier.
    std::vector<Case> cases = {
        {"%ld", {Whole(1)}, "5103: Unknown Format Type Specifier \"l\" in ?printf string."},
        {"%hd", {Whole(1)}, "5103: Unknown Format Type Specifier \"h\" in ?printf string."},
        {"%Lf", {Float(1)}, "5103: Unknown Format Type Specifier \"L\" in ?printf string."},
        {"%F", {Float(1)}, "5103: Unknown Format Type Specifier \"F\" in ?printf string."},
        {"%p", {Whole(1)}, "5103: Unknown Format Type Specifier \"p\" in ?printf string."},
        {"%n", {Whole(1)}, "5103: Unknown Format Type Specifier \"n\" in ?printf string."},
        // "0" is a width digit, so a "-" after it is where the conversion goes.
        {"%0-5d", {Whole(1)}, "5103: Unknown Format Type Specifier \"-\" in ?printf string."},
        {"%0*d",
         {Whole(1), Whole(2)},
         "5103: Unknown Format Type Specifier \"*\" in ?printf string."},
        {"abc%", {}, "5103: Unknown Format Type Specifier \"%\" in ?printf string."},
        {"%5", {}, "5103: Unknown Format Type Specifier \"%\" in ?printf string."},
        {"%d %d",
         {Whole(1)},
         "1404: Expected parameter 3 has not been passed to function \"printf\"."},
        {"%*d",
         {Whole(1)},
         "1404: Expected parameter 3 has not been passed to function \"printf\"."},
        {"%s",
         {Whole(3)},
         "5002: Error with parameter 2 in function \"printf\": Must be an array of characters."},
        {"%d",
         {Str("12")},
         "5002: Error with parameter 2 in function \"printf\": Must not be an array."},
        {"%*d",
         {Str("1"), Whole(2)},
         "5002: Error with parameter 2 in function \"printf\": Must not be an array."},
        {"%f",
         {Keep(NewValue(TypeUndefined, 0))},
         "5002: Error with parameter 2 in function \"printf\": Must be numeric."},
        {"%x",
         {Keep(NewValue(TypeUndefined, 0))},
         "5002: Error with parameter 2 in function \"printf\": Must be numeric."},
        // More text than the one-pass formatting holds on the stack comes
        // before the failing value: still nothing is appended.
        {"%s%s%d",
         {Str(std::string(300, 'a')), Str(std::string(300, 'b'))},
         "1404: Expected parameter 4 has not been passed to function \"printf\"."},
        {"%d,%c,%s",
         {Whole(1), Whole(2), Whole(3)},
         "5002: Error with parameter 4 in function \"printf\": Must be an array of characters."},
    };
    for (const Case& c : cases) {
        // The output and the run state are reset for each row, so the message compared below
        // belongs to this row's error and not to an earlier one.
        host.output.clear();
        cx->runState = RunState::Normal;
        // The starting text shows that a failing call appends nothing, not even the part formatted
        // before the bad value.
        std::string out = "kept";
        // The last argument is how many parameters precede the values: 1 here for the format, 2 in
        // the sprintf test for the target and the format. It shifts the parameter numbers in the
        // errors.
        ValueArguments arguments(c.values, "printf", 1);
        EXPECT_FALSE(FormatOutput(cx, c.format, &arguments, &out)) << c.format;
        EXPECT_EQ(out, "kept") << c.format;
        EXPECT_EQ(Message(), c.message) << c.format;
    }
    cx->runState = RunState::Normal;
}

// A "%s" handle on an element its array no longer stores: the array is made
// to store it again only when the whole call succeeds, as in two steps.
TEST_F(PrintEngineTest, AnUnstoredTextElementIsStoredOnlyByACallThatSucceeds) {
    Value* text = Str("abcdefgh");
    // The handle on element 6 is taken while the array still stores it; the next line then
    // shortens the array beneath the handle.
    Value* beyond = Keep(ElementOf(text, 6, false));
    SetSpan(text, 0, 2); // "abc" and the zero a string keeps after them
    std::string out = "kept";
    // "%s" accepts its handle first and "%d" then rejects the string, so the call fails after the
    // unstored element has already been looked at. The span of 3 checked below shows that the
    // array was not extended on the way.
    ValueArguments failing({beyond, Str("x")}, "printf", 1);
    EXPECT_FALSE(FormatOutput(cx, "%s%d", &failing, &out));
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(GetSpan(text, nullptr), 3);
    cx->runState = RunState::Normal;
    // The same handle now goes through a call that succeeds. Element 6 comes back as a zero, so
    // "%s" prints nothing between the bracket and the bar, and the array's span grows from 3 to 6.
    EXPECT_EQ(Print("[%s|%d]", {beyond, Whole(4)}), "[|4]");
    EXPECT_EQ(GetSpan(text, nullptr), 6);
}

TEST_F(PrintEngineTest, OutputIsNotLimitedToTwoThousandBytes) {
    std::string wide = Print("<%3000d>", {Whole(7)});
    EXPECT_EQ(wide.size(), 3002u);
    // The 3002 characters are 3000 for the field and two for the angle brackets. The digit sits at
    // index 3000 and the bracket at 3001, so the tail from 2995 is five spaces, "7" and ">".
    EXPECT_EQ(wide.substr(2995), "     7>");
    std::string digits = Print("%.2500f", {Float(1.0)});
    // One digit, the point and 2500 decimals make 2502 characters.
    EXPECT_EQ(digits.size(), 2502u);
    // Here no single piece passes two thousand bytes, but their sum of 4500 does.
    std::string many = Print("%s%s%s", {Str(std::string(1500, 'a')), Str(std::string(1500, 'b')),
                                        Str(std::string(1500, 'c'))});
    EXPECT_EQ(many, std::string(1500, 'a') + std::string(1500, 'b') + std::string(1500, 'c'));
}

TEST_F(PrintEngineTest, StoreMakesTheTargetAMarkedByteArray) {
    Value* target = Var("buffer");
    ASSERT_TRUE(StoreFormattedText(cx, target, "hi 42"));
    EXPECT_TRUE(IsString(target));
    EXPECT_EQ(Describe(target), "\"hi 42\"");

    // A number is converted; a longer array keeps what lies past the zero.
    Value* number = Var("number");
    Set(number, Whole(5));
    ASSERT_TRUE(StoreFormattedText(cx, number, "x"));
    EXPECT_EQ(Describe(number), "\"x\"");
    Value* longer = Var("longer");
    // The array has seven elements, the six letters and a zero. Storing "XY" writes X, Y and a
    // zero over the first three and leaves "def" and the old zero in place.
    ASSERT_TRUE(AssignString(longer, cx, "abcdef", 6));
    ASSERT_TRUE(StoreFormattedText(cx, longer, "XY"));
    EXPECT_EQ(Stored(longer), (std::vector<int32_t>{'X', 'Y', 0, 'd', 'e', 'f', 0}));

    // An element of an integer array cannot become a byte array.
    Value* numbers = Var("numbers");
    ASSERT_TRUE(Retype(numbers, cx, TypeInteger, 1));
    EXPECT_FALSE(StoreFormattedText(cx, At(numbers, 2), "no"));
    EXPECT_EQ(Message(), "1610: Cannot change variable type if it is an element of array.");
    cx->runState = RunState::Normal;
}

TEST_F(PrintEngineTest, SprintfOfItsOwnTargetFormatsTheOldText) {
    Value* target = Var("text");
    ASSERT_TRUE(AssignString(target, cx, "ab", 2));
    std::string out;
    // The target is also the source of both "%s" values. FormatOutput builds the whole text in a
    // separate string before StoreFormattedText touches the target, so both read the old "ab".
    // Storing piece by piece would overwrite text that is still to be read.
    ValueArguments arguments({target, target}, "sprintf", 2);
    ASSERT_TRUE(FormatOutput(cx, "[%s|%s]", &arguments, &out));
    ASSERT_TRUE(StoreFormattedText(cx, target, out));
    EXPECT_EQ(Text(target), "[ab|ab]");
}

} // namespace
