// Operators and expressions: each case runs "x = <expression>;" and looks at x.
#include "support/CaseNames.h"
#include "support/RunSupport.h"

namespace {

// A row is a whole script that leaves its result in x; the same text names the test case.
struct ExpressionCase {
    const char* code;
    const char* expected; // Describe() of x
};

class ExpressionTest : public RunTest, public ::testing::WithParamInterface<ExpressionCase> {};

TEST_P(ExpressionTest, GivesValue) {
    const ExpressionCase& c = GetParam();
    // A script that fails ends the test here, with its messages shown, since x would then prove
    // nothing.
    ASSERT_TRUE(Run(c.code)) << c.code << "\n" << host.output;
    EXPECT_EQ(Show("x"), c.expected) << c.code;
}

// In 6 & 3 | 8 ^ 1 the parts are 2 and 9, which give 11. Plain assignment groups to the right, but
// a compound one takes everything before it as its target: a = b += 5 is (a = b) += 5, so a
// becomes 2 and then 7 while b stays 2, hence 72.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionTest,
    ::testing::Values(ExpressionCase{"x = 1 + 2 * 3;", "7"},
                      ExpressionCase{"x = (1 + 2) * 3;", "9"},
                      ExpressionCase{"x = 2 - 3 - 4;", "-5"},
                      ExpressionCase{"x = 1 + 2 == 3 && 4 > 3 || 0;", "1"},
                      ExpressionCase{"x = 6 & 3 | 8 ^ 1;", "11"},
                      ExpressionCase{"x = 1 << 2 + 1;", "8"},
                      ExpressionCase{"a = b = 5; x = a * 10 + b;", "55"},
                      // A compound assignment does not group to the right: (a += b) += 1.
                      ExpressionCase{"a = 1; b = 2; a += b += 1; x = a * 10 + b;", "42"},
                      ExpressionCase{"a = 1; b = 2; a = b += 5; x = a * 10 + b;", "72"},
                      ExpressionCase{"x = (1, 2, 3);", "3"},
                      ExpressionCase{"x = 1, y = 2; x = x * 10 + y;", "12"}),
    NamedBy<&ExpressionCase::code>());

// In the expected texts b marks a byte and f a float. Two bytes give a byte modulo 256: 200 + 100
// is 300, kept as 44, and 255 * 2 is 510, kept as 254. A compound assignment keeps the type of its
// target, so 1 + 2.5 is stored in i as 3. The long chain runs through 3, 24, 25, 26, 10, 5, 4, 20
// and 10.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ExpressionTest,
    ::testing::Values(
        ExpressionCase{"x = 7 / 2;", "3"}, ExpressionCase{"x = -7 / 2;", "-3"},
        ExpressionCase{"x = -7 % 2;", "-1"}, ExpressionCase{"x = 7 % -2;", "1"},
        ExpressionCase{"x = 7.0 / 2;", "3.5f"}, ExpressionCase{"x = 2 * 1.5;", "3f"},
        ExpressionCase{"x = 2147483647 + 1;", "-2147483648"},
        ExpressionCase{"x = 65536 * 65536 + 3;", "3"},
        // The one quotient that does not fit wraps to itself.
        ExpressionCase{"x = (-2147483647 - 1) / -1;", "-2147483648"},
        ExpressionCase{"x = (-2147483647 - 1) % -1;", "0"},
        ExpressionCase{"x = '\\310' + '\\144';", "44b"}, // byte 200 + byte 100
        ExpressionCase{"x = '\\310' + 100;", "300"},     // byte + integer
        ExpressionCase{"x = '\\377' * '\\002';", "254b"},
        ExpressionCase{"x = '\\310' / '\\003';", "66b"}, ExpressionCase{"x = -'\\001';", "255b"},
        ExpressionCase{"x = -2.5;", "-2.5f"}, ExpressionCase{"x = +4;", "4"},
        ExpressionCase{"i = 1; i += 2.5; x = i;", "3"},
        ExpressionCase{"f = 1.0; f += 2; x = f;", "3f"},
        ExpressionCase{"b = '\\377'; b += 1; x = b;", "0b"},
        ExpressionCase{"i = 7; i %= 4; i <<= 3; i |= 1; i ^= 3; i &= 14; i >>= 1; i -= 1; i *= 5; "
                       "i /= 2; x = i;",
                       "10"}),
    NamedBy<&ExpressionCase::code>());

// The right shift brings in zero bits, so -8, which is 0xFFFFFFF8, becomes 0x7FFFFFFC. Shift
// counts wrap at 32: 33 acts as 1 and 32 as 0. Byte 128 shifted by a byte loses its top bit and
// gives 0, but shifted by an integer it widens to 256. For ~1.5 the fraction is dropped first, and
// ~1 comes back as the float -2.
INSTANTIATE_TEST_SUITE_P(
    Bits, ExpressionTest,
    ::testing::Values(ExpressionCase{"x = -8 >> 1;", "2147483644"},
                      ExpressionCase{"x = 1 << 33;", "2"}, ExpressionCase{"x = 1 << 32;", "1"},
                      ExpressionCase{"x = '\\360' | '\\017';", "255b"},
                      ExpressionCase{"x = '\\200' << '\\001';", "0b"},
                      ExpressionCase{"x = '\\200' << 1;", "256"}, ExpressionCase{"x = ~0;", "-1"},
                      ExpressionCase{"x = ~'\\017';", "240b"}, ExpressionCase{"x = ~1.5;", "-2f"}),
    NamedBy<&ExpressionCase::code>());

// Comparisons give 1 or 0, so weights pack several into one number: 1000 + 100 + 0 + 0 is 1100.
// Two structures built apart with equal members compare equal, unlike two strings in storage of
// their own.
INSTANTIATE_TEST_SUITE_P(
    Comparison, ExpressionTest,
    ::testing::Values(
        ExpressionCase{"x = (1 < 2) * 1000 + (2 <= 2) * 100 + (3 > 4) * 10 + (4 >= 5);", "1100"},
        ExpressionCase{"x = (1 == 1.0) * 10 + (2 != 2);", "10"},
        ExpressionCase{"s = \"abc\"; x = s == \"abc\";", "1"},
        ExpressionCase{"s = \"abc\"; t = \"abc\"; x = s == t;", "0"}, // different storage
        ExpressionCase{"s = \"abc\"; x = 0 == s;", "0"},
        ExpressionCase{"a.m = 1; b.m = 1; x = a == b;", "1"},
        ExpressionCase{"x = !0 * 10 + !5;", "10"}, ExpressionCase{"x = !\"abc\";", "0"}),
    NamedBy<&ExpressionCase::code>());

// The logical operators give 1 or 0 and not the operand, so 0 || 7 is 1. In the last row c is 0,
// so the assignment reaches y, which turns from 1 into 5.
INSTANTIATE_TEST_SUITE_P(
    Logic, ExpressionTest,
    ::testing::Values(ExpressionCase{"x = 0 || 7;", "1"}, ExpressionCase{"x = 3 && 0;", "0"},
                      // The right operand is skipped: the missing function is never looked up.
                      ExpressionCase{"x = 0 && missing();", "0"},
                      ExpressionCase{"x = 2 || missing();", "1"},
                      ExpressionCase{"x = 1 ? 10 : missing();", "10"},
                      ExpressionCase{"x = 0 ? missing() : 20;", "20"},
                      ExpressionCase{"a[0] = 1; x = a ? 1 : 2;", "1"},
                      ExpressionCase{"x = 0 ? 1 : 0 ? 2 : 3;", "3"},
                      ExpressionCase{"c = 0; y = 1; c ? x : y = 5; x = y;", "5"}),
    NamedBy<&ExpressionCase::code>());

// Packing y * 10 + i shows both the value given and the value left: i++ from 5 gives 5 and leaves
// 6, hence 56, while ++i from 6 gives 77. Incrementing a string variable moves it one character
// on, so p[0] is then b, byte 98.
INSTANTIATE_TEST_SUITE_P(
    Increments, ExpressionTest,
    ::testing::Values(ExpressionCase{"i = 5; y = i++; x = y * 10 + i;", "56"},
                      ExpressionCase{"i = 6; y = ++i; x = y * 10 + i;", "77"},
                      ExpressionCase{"i = 6; y = i--; x = y * 10 + i;", "65"},
                      // The tokenizer makes signs of these; after an operand they are binary.
                      ExpressionCase{"i = 1; j = 2; x = i++ + j; x = x * 10 + i;", "32"},
                      ExpressionCase{"i = 1; x = i++ -1;", "0"},
                      ExpressionCase{"i = 4; x = i-- - -1;", "5"},
                      ExpressionCase{"a[0] = 1; a[0]++; ++a[0]; x = a[0];", "3"},
                      ExpressionCase{"s.n = 1; s.n++; x = s.n;", "2"},
                      ExpressionCase{"p = \"abc\"; p++; x = p[0];", "98b"}),
    NamedBy<&ExpressionCase::code>());

// Writing past either end extends the array and fills the gap with zeros; a leading -2: in the
// expected text is the lowest index. An index drops its fraction, so 2.9 picks element 2, the c
// with byte value 99. With p at s - 3, p[4] is s[1], the e with byte value 101.
INSTANTIATE_TEST_SUITE_P(
    ArraysAndMembers, ExpressionTest,
    ::testing::Values(ExpressionCase{"a[3] = 7; x = a;", "[0,0,0,7]"},
                      ExpressionCase{"a[1] = 1; a[-2] = 5; x = a;", "[-2:5,0,0,1]"},
                      ExpressionCase{"s = \"hello\"; p = s + 1; x = p[0];", "101b"},
                      ExpressionCase{"s = \"hello\"; x = (s + 3) - s;", "3"},
                      ExpressionCase{"s = \"hello\"; p = 3 - s; x = p[4];", "101b"}, // as s - 3
                      ExpressionCase{"x = (\"abc\" + 1)[0];", "98b"},
                      ExpressionCase{"x = \"abc\"[2.9];", "99b"},
                      ExpressionCase{"m[1][2] = 4; x = m[1];", "[0,0,4]"},
                      ExpressionCase{"s.x = 1; s.y = 2; x = s;", "{x=1,y=2}"},
                      ExpressionCase{"s.t.u = 3; x = s.t.u;", "3"},
                      ExpressionCase{"p[1].m = 6; x = p[1].m;", "6"}),
    NamedBy<&ExpressionCase::code>());

// With an integer first, 2.5 is cut to 2; with 1.5 first, 2 becomes a float. A closing comma adds
// no element, and a 0 in the place of a row gives an empty row.
INSTANTIATE_TEST_SUITE_P(
    Initializers, ExpressionTest,
    ::testing::Values(ExpressionCase{"x = {1, 2.5, 3};", "[1,2,3]"}, // the first element decides
                      ExpressionCase{"x = {1.5, 2};", "[1.5f,2f]"},
                      ExpressionCase{"x = {1, 2,};", "[1,2]"},
                      ExpressionCase{"x = {\"ab\", \"cd\"};", "[\"ab\",\"cd\"]"},
                      ExpressionCase{"x = {{1, 2}, {3}};", "[[1,2],[3]]"},
                      ExpressionCase{"x = {{1, 2}, 0};", "[[1,2],[]]"},
                      ExpressionCase{"y = 4; x = {y, y + 1};", "[4,5]"}),
    NamedBy<&ExpressionCase::code>());

// The function overwrites the first character of its row with z, byte 122, and is called twice, so
// the second call builds m from the same initializer after the first has changed its own row.
TEST_F(RunTest, ARowFromAnInitializerIsACopyOfTheLiteral) {
    ASSERT_TRUE(Run("f() { m = {\"ab\"}; m[0][0] = 'z'; return m[0][0]; } a = f(); x = f();"))
        << host.output;
    EXPECT_EQ(Show("a"), "122b");
    EXPECT_EQ(Show("x"), "122b");
}

// Writing through b changes a[0] to 9, while writing t.m leaves s.m at 1, hence 91. Copied arrays
// would give 11, and shared structures 92.
TEST_F(RunTest, AssignmentsOfArraysShareAndOfStructuresCopy) {
    ASSERT_TRUE(Run("a[0] = 1; b = a; b[0] = 9; s.m = 1; t = s; t.m = 2; x = a[0] * 10 + s.m;"))
        << host.output;
    EXPECT_EQ(Show("x"), "91");
}

} // namespace
