// The literal reader: numbers by the longer reading, quoted forms with their
// escapes, lists, and the whole-text rule.
#include "support/CaseNames.h"
#include "support/EvalTestSupport.h"

#include <cstring>

namespace {

// Feeds short texts to ParseLiteral and checks what lands in a fresh undefined value, through
// Describe and the block's isString flag. The table sets the whole-text flag, so trailing
// characters make a row fail; two separate tests look at the stored elements and at the end
// pointer.
struct LiteralCase {
    const char* text;
    const char* expected; // Describe() of the value, or null for no literal
    bool marked = false;
};

class LiteralTest : public EvalTest, public ::testing::WithParamInterface<LiteralCase> {};

TEST_P(LiteralTest, ReadsTheWholeText) {
    const LiteralCase& c = GetParam();
    Value* value = Keep(NewValue(TypeUndefined, 0));
    bool assigned = ParseLiteral(value, cx, c.text, true, nullptr);
    ASSERT_EQ(assigned, c.expected != nullptr) << c.text;
    // A refused text has a null expected, which the comparisons below could not use.
    if (!assigned)
        return;
    EXPECT_EQ(Describe(value), c.expected) << c.text;
    EXPECT_EQ(value->block->isString != 0, c.marked) << c.text;
}

// 017 is octal, 8 + 7 = 15, while 09 falls back to a float. 0x100000001 keeps its low 32 bits,
// giving 1. One float in a list makes every element a float, and backticks leave \n as two
// characters.
INSTANTIATE_TEST_SUITE_P(
    Table, LiteralTest,
    ::testing::Values(
        LiteralCase{"12", "12"}, LiteralCase{"12.0", "12f"}, LiteralCase{"1e3", "1000f"},
        LiteralCase{"017", "15"}, LiteralCase{"0x1F", "31"}, LiteralCase{"0x100000001", "1"},
        LiteralCase{" \t-5", "-5"}, LiteralCase{".5", "0.5f"}, LiteralCase{"09", "9f"},
        LiteralCase{"'a'", "97b"}, LiteralCase{"'ab'", "[97b,98b]"}, LiteralCase{"'\\''", "39b"},
        LiteralCase{"\"\"", "\"\"", true}, LiteralCase{"\"a\\tb\\\\\"", "\"a\tb\\\"", true},
        LiteralCase{"\"\\x41\\101\\q\"", "\"AAq\"", true}, LiteralCase{"`a\\n`", "\"a\\n\"", true},
        LiteralCase{"{1, 2 ,3}", "[1,2,3]"}, LiteralCase{"{1,2.5}", "[1f,2.5f]"},
        LiteralCase{"", nullptr}, LiteralCase{"abc", nullptr}, LiteralCase{"''", nullptr},
        LiteralCase{"\"abc", nullptr}, LiteralCase{"{}", nullptr}, LiteralCase{"{1,", nullptr},
        LiteralCase{"12abc", nullptr}),
    NamedBy<&LiteralCase::text>());

using LiteralDetailTest = EvalTest;

TEST_F(LiteralDetailTest, OctalEscapeAbove255EndsAtTheDigitThatOverflows) {
    Value* value = Keep(NewValue(TypeUndefined, 0));
    ASSERT_TRUE(ParseLiteral(value, cx, "\"\\400\"", true, nullptr));
    // Octal 400 is 256, one more than a byte holds: a 0 is stored, then the third digit as a
    // character.
    EXPECT_EQ(Stored(value), (std::vector<int32_t>{0, '0', 0}));
}

TEST_F(LiteralDetailTest, WithoutTheWholeTextFlagTheRestIsLeft) {
    Value* value = Keep(NewValue(TypeUndefined, 0));
    const char* text = "12abc";
    const char* end = nullptr;
    ASSERT_TRUE(ParseLiteral(value, cx, text, false, &end));
    EXPECT_EQ(Describe(value), "12");
    // The same text is refused in the table, where the flag is true.
    EXPECT_STREQ(end, "abc");
}

} // namespace
