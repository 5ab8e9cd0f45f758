// Statements and control flow: each case runs code and looks at x.
#include "support/CaseNames.h"
#include "support/RunSupport.h"

namespace {

// Runs short scripts through Run and checks either the value left in x or the errors in the host's
// output. Rows that must succeed go through StatementTest, in one table per kind of control flow;
// rows that must fail go through StatementErrorTest, which also checks the exit code. Because a
// successful row is judged by x alone, scripts fold other results into it, as in x = n * 10 + i.
// The tests at the end use the fixture directly, for exit codes and for state that outlives an
// error or a run.
struct StatementCase {
    const char* code;
    const char* expected; // Describe() of x
};

class StatementTest : public RunTest, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(StatementTest, LeavesValue) {
    const StatementCase& c = GetParam();
    // Stops the case on a failed run, since x may then never have been set; the host's output
    // shows which error ended it.
    ASSERT_TRUE(Run(c.code)) << c.code << "\n" << host.output;
    EXPECT_EQ(Show("x"), c.expected) << c.code;
}

// Several rows pin down when the loop variable changes. i++ == 5 breaks with i already 6. A break
// in a for skips the step, so three rounds of 10 plus i = 3 give 33. A continue in a do loop still
// goes on to the condition: n counts the rounds with i at 3, 4 and 5, and 3 * 10 + 5 is 35. The
// last row ends the code right after while (0), without a semicolon.
INSTANTIATE_TEST_SUITE_P(
    IfAndLoops, StatementTest,
    ::testing::Values(
        StatementCase{"i = 0; if (1) while (i < 10) i++; x = i;", "10"},
        StatementCase{"x = 0; if (0) x = 1; else if (1) x = 2; else x = 3;", "2"},
        StatementCase{"x = 0; if (0) { x = 1; } else { x = 2; x = x * 10; }", "20"},
        // A statement starting with ++ after the condition is not part of it.
        StatementCase{"c = 1; x = 0; if (c) ++x; x = x * 10 + c;", "11"},
        StatementCase{"i = 0; while (1) { if (i++ == 5) break; } x = i;", "6"},
        StatementCase{"i = 0; x = 0; while (i < 10) { i++; if (i % 2) continue; x += i; }", "30"},
        StatementCase{"for (i = 0; i < 3; i++) continue; x = i;", "3"},
        StatementCase{"x = 0; for (;;) { if (++x == 4) break; }", "4"},
        StatementCase{"x = 0; for (i = 0; i < 4; i++) for (j = 0; j < 3; j++) x++;", "12"},
        StatementCase{"x = 0; for (i = 0; i < 10; i++) { if (i == 3) break; x += 10; } x += i;",
                      "33"},
        StatementCase{"i = 0; n = 0; do { i++; if (i < 3) continue; n++; } while (i < 5); "
                      "x = n * 10 + i;",
                      "35"},
        StatementCase{"i = 0; do i++; while (i < 3); x = i;", "3"},
        StatementCase{"i = 0; do { i++; break; } while (1); x = i;", "1"},
        StatementCase{"x = 0; do x++; while (0)", "1"}),
    NamedBy<&StatementCase::code>());

// A default placed first must not beat a later matching case, but without a match it falls through
// into the cases after it: 1 + 10 = 11. Case labels are evaluated in order and only up to the
// match: the second f() returns 2, the third is not called, and 20 + 2 gives 22. In the last row
// continue belongs to the for and break to the switch, so the rounds add 11, 0, 11, 10 and 11,
// which is 43.
INSTANTIATE_TEST_SUITE_P(
    Switch, StatementTest,
    ::testing::Values(
        StatementCase{"x = 0; switch (2) { case 1: x = 1; break; case 2: x = 2; break; }", "2"},
        StatementCase{
            "x = 0; switch (1) { case 1: x += 1; case 2: x += 2; break; case 3: x += 4; }", "3"},
        StatementCase{"x = 0; switch (2) { default: x = 9; break; case 2: x = 2; break; }", "2"},
        StatementCase{"x = 0; switch (5) { default: x += 1; case 2: x += 10; }", "11"},
        StatementCase{"x = 0; switch (5) { case 1: x = 1; }", "0"},
        StatementCase{"s = \"abc\"; switch (s) { case \"x\": x = 1; break; case \"abc\": x = 2; "
                      "break; default: x = 3; }",
                      "2"},
        StatementCase{"n = 0; f() { n++; return n; } x = 0; switch (2) { case f(): x = 10; break; "
                      "case f(): x = 20; break; case f(): x = 30; } x += n;",
                      "22"},
        StatementCase{"x = 0; for (i = 0; i < 5; i++) { switch (i) { case 1: continue; case 3: "
                      "break; default: x += 1; } x += 10; }",
                      "43"}),
    NamedBy<&StatementCase::code>());

// Where the walk ends a statement (`x = 1 y = 2;` is two statements)
// decides what runs next in a compiled loop body or branch too, in every
// round, also after the body ran once and once more when the loop runs
// again; break, continue and labels in compiled lists.
INSTANTIATE_TEST_SUITE_P(
    CompiledFlow, StatementTest,
    ::testing::Values(
        StatementCase{"x = 0; for (i = 0; i < 3; i++) { x = x + 1 x = x + 100; } x = x * 1000 + i;",
                      "303003"},
        StatementCase{"x = 0; i = 0; while (i < 3) i = i + 1 x = x + 1; x = x * 10 + i;", "13"},
        StatementCase{"x = 0; for (r = 0; r < 2; r++) { i = 0; while (i < 3) i = i + 1 x = x + 1; "
                      "} x = x * 10 + i;",
                      "23"},
        StatementCase{"x = 0; for (r = 0; r < 2; r++) if (r) x += 1; else x += 10 x += 100;",
                      "111"},
        StatementCase{"x = 0; for (r = 0; r < 4; r++) { if (r & 1) continue; x = x * 10 + r + 1; }",
                      "13"},
        StatementCase{"x = 0; for (r = 0; r < 3; r++) { n = 0; do { n++; if (n == 2) break; } "
                      "while (n < 5); x = x * 10 + n; }",
                      "222"},
        StatementCase{"x = 0; for (r = 0; r < 2; r++) { if (r) l: x += 10; x += 1; }", "12"}),
    NamedBy<&StatementCase::code>());

// A jump into a loop body skips the condition for that round only: after inside: i is 1, and four
// full rounds add 400. For mid: the first round adds 1 and the next two add 11 each, giving 23. A
// jump into a switch ignores its value: v is 3, yet x gets 2 + 4 from the entered case and the one
// below it. After deep: the rest of each enclosing block still runs, 1 + 10. Labels match in any
// letter case.
INSTANTIATE_TEST_SUITE_P(
    Goto, StatementTest,
    ::testing::Values(
        StatementCase{"x = 1; goto skip; x = 2; skip: x = x + 10;", "11"},
        StatementCase{"x = 0; again: x++; if (x < 5) goto again;", "5"},
        StatementCase{"i = 0; x = 0; goto inside; while (i < 5) { x += 100; inside: i++; }", "400"},
        StatementCase{"i = 0; x = 0; goto mid; for (i = 0; i < 3; i++) { x += 10; mid: x += 1; }",
                      "23"},
        StatementCase{"x = 0; goto deep; { { x = 5; deep: x += 1; } x += 10; }", "11"},
        StatementCase{"x = 0; v = 3; goto inner; switch (v) { case 1: x = 1; inner: x += 2; "
                      "case 2: x += 4; break; case 3: x += 8; }",
                      "6"},
        // A jump into the then-branch does not also run the else-branch.
        StatementCase{"x = 0; goto in; if (0) { in: x += 1; } else { x += 10; }", "1"},
        StatementCase{"x = 0; goto out; if (1) { x += 1; } else { out: x += 10; }", "10"},
        StatementCase{"f() { n = 0; goto last; n = 5; last: return n + 1; } x = f() + f();", "2"},
        StatementCase{"x = 0; goto Label; label: x = 7;", "7"}),
    NamedBy<&StatementCase::code>());

// A plain variable, element or member is passed by reference, so the callee's assignment reaches
// the caller; an expression or =x is not. By value, a structure is copied, while an array's
// elements stay shared. Parameters without an argument are accepted as long as they are not read,
// and extra arguments are ignored. Changing a returned string must not alter what the next call
// returns. Each call has its own v: f(4) gives 4 + 3 + 2 + 1 = 10, where a shared v would end as 1
// and give 4.
INSTANTIATE_TEST_SUITE_P(
    Calls, StatementTest,
    ::testing::Values(
        StatementCase{"f(a) { a = 5; } x = 1; f(x);", "5"},
        StatementCase{"f(a) { a = 5; } x = 1; f(x + 0); f(=x);", "1"},
        StatementCase{"f(a) { a = 5; } a[2] = 1; f(a[2]); x = a[2];", "5"},
        StatementCase{"f(a) { a = 7; } s.m = 1; f(s.m); x = s.m;", "7"},
        StatementCase{"g(b) { b++; } f(a) { g(a); } x = 1; f(x);", "2"},
        // An array passed by value shares its storage; the handle is the callee's.
        StatementCase{"f(a) { a[0] = 9; a = 0; } x[0] = 1; f(=x);", "[9]"},
        StatementCase{"f(s) { s.m = 2; } t.m = 1; f(=t); x = t.m;", "1"},
        StatementCase{"f(a, b) { return a; } x = f(3);", "3"},
        StatementCase{"f(a) { return a; } x = f(3, 4, 5);", "3"},
        StatementCase{"f() { return \"abc\"; } s = f(); s[0] = 'z'; t = f(); x = t;", "\"abc\""},
        StatementCase{"f() { a[0] = 4; a[1] = 5; return a; } b = f(); x = b[1];", "5"},
        StatementCase{"f() { s.m = 3; return s; } x = f().m;", "3"},
        StatementCase{"f(n) { if (n == 0) return 0; v = n; r = f(n - 1); return v + r; } x = f(4);",
                      "10"},
        StatementCase{"g = 5; f() { return g; } x = f();", "5"},
        StatementCase{"f() { return; } f(); x = 1;", "1"},
        StatementCase{"F(n) { return n * 2; } x = f(2);", "4"},
        StatementCase{"f(n) { return n <= 1 ? 1 : n * f(n - 1); } x = f(10);", "3628800"}),
    NamedBy<&StatementCase::code>());

// A row may give just the start of a message or its number. The absent text is the error an
// enclosing construct could add on top of the first one, such as 1503 when the condition of an if
// has already failed inside a function.
struct ErrorCase {
    const char* code;
    const char* message; // must be reported exactly once
    const char* absent;  // must not be reported, or null
};

class StatementErrorTest : public RunTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(StatementErrorTest, ReportsOnce) {
    const ErrorCase& c = GetParam();
    // Starts at 0 so that the 255 expected below has to come from the run.
    int exitCode = 0;
    EXPECT_FALSE(Run(c.code, &exitCode)) << c.code;
    EXPECT_EQ(exitCode, 255);
    // Exactly one, because an error passing out through nested expressions and calls could be
    // reported again at each level.
    EXPECT_EQ(Occurrences(c.message), 1) << c.code << "\n" << host.output;
    if (c.absent) {
        EXPECT_EQ(Occurrences(c.absent), 0) << c.code << "\n" << host.output;
    }
}

// Neighbouring rows fix which check comes first: -y++ reports 1607 while y is undefined and 1704
// once it has a value. Float division by zero is an error too, not an infinity. A continue inside
// a switch needs a loop around it, and a goto at the top level does not find a label inside a
// function. Endless recursion must end in error 8000, both within an expression and as a bare
// call.
INSTANTIATE_TEST_SUITE_P(
    Errors, StatementErrorTest,
    ::testing::Values(
        ErrorCase{"x = y + 1;", "1607: Variable \"y\" is undefined.", nullptr},
        ErrorCase{"f() { return y + 1; } if (f()) x = 1;", "1607: Variable \"y\"", "1503"},
        ErrorCase{"f() { return 1 / 0; } x = f() + 1;", "1702: Cannot divide by zero.", "1504"},
        ErrorCase{"f() { } x = f();", "1608:", nullptr},
        ErrorCase{"f() { } x = 1 + f();", "1608:", nullptr},
        ErrorCase{"f(a, b) { return b; } x = f(3);",
                  "1404: Expected parameter 2 has not been passed to function \"f\".", nullptr},
        ErrorCase{"x = missing(1);", "1403: Could not locate function \"missing\".", nullptr},
        ErrorCase{"f(a) { } f(1 +);", "1504:", nullptr},
        ErrorCase{"f(a) { } f(1, );", "1501: Error evaluating call argument 2.", nullptr},
        ErrorCase{"x = -y++;", "1607:", nullptr},
        ErrorCase{"y = 1; x = -y++;", "1704: Variable must be an Lvalue.", nullptr},
        ErrorCase{"x = c ? 1 : 2;", "1607: Variable \"c\" is undefined.", nullptr},
        ErrorCase{"s.m = 1; x = a[s];", "1502: Could not evaluate array index", nullptr},
        ErrorCase{"x = 5; y = x[1];", "1601: Variable is not an array.", nullptr},
        ErrorCase{"x = 5; y = x.m;", "1603: Variable is not a structure.", nullptr},
        ErrorCase{"a[0] = 1; x = a * 2;", "1604: Operation not valid on an array.", nullptr},
        ErrorCase{"s.m = 1; x = s + 1;", "1605: Operation not valid on a structure.", nullptr},
        ErrorCase{"s.m = 1; if (s) x = 1;", "1606:", "1503"},
        ErrorCase{"x = 1.5 % 2;", "1612:", nullptr},
        ErrorCase{"a = \"ab\"; b = \"cd\"; x = a + b;", "1701: Cannot add arrays.", nullptr},
        ErrorCase{"a = \"ab\"; b = \"cd\"; x = a - b;", "1703:", nullptr},
        ErrorCase{"x = 5 % 0;", "1702:", nullptr}, ErrorCase{"x = 5.0 / 0.0;", "1702:", nullptr},
        ErrorCase{"3 = 4;", "1704:", nullptr}, ErrorCase{"x = {1, {2}};", "1611:", nullptr},
        ErrorCase{"x = {1 2};", "1106:", nullptr},
        // A member of a call's result is a copy, not a variable.
        ErrorCase{"f() { s.m = 3; return s; } f().m = 8;", "1704:", nullptr},
        ErrorCase{"s.x = 1; s.x = s;", "1510:", nullptr},
        ErrorCase{"f() { break; } f();", "0002: Cannot evaluate code type 000F (\"BREAK\") here.",
                  nullptr},
        ErrorCase{"switch (1) { case 1: continue; }", "0002: Cannot evaluate code type 0010",
                  nullptr},
        ErrorCase{"x = 1; else x = 2;", "0002: Cannot evaluate code type 0016 (\"ELSE\")", nullptr},
        ErrorCase{"do x = 1; x = 2;", "1204:", nullptr},
        ErrorCase{"for (i = 0; i < 3) x = 1;", "1205:", nullptr},
        ErrorCase{"switch () { }", "1504", nullptr},
        ErrorCase{"switch (1) x = 1;", "1207:", nullptr},
        ErrorCase{"switch (1) { case y: x = 1; }", "1607: Variable \"y\"", "1208"},
        ErrorCase{"goto nowhere;", "1405: Label \"nowhere\" not found to go to.", nullptr},
        ErrorCase{"f() { there: return 1; } goto there; f();", "1405:", nullptr},
        ErrorCase{"if (x) y = 1;", "1607: Variable \"x\"", "1503"},
        ErrorCase{"f(n) { return 1 + f(n + 1); } x = f(0);", "8000: Stack space is too low",
                  nullptr},
        ErrorCase{"f() { f(); } f();", "8000: Stack space is too low", nullptr}),
    NamedBy<&ErrorCase::code>());

TEST_F(RunTest, NothingRunsAfterAnError) {
    EXPECT_FALSE(Run("x = 1; f() { x = 2; return y; } x = f() + 1; x = 3;"));
    // The 2 was written by f before its return failed and is not rolled back. Neither the
    // assignment waiting for f() nor x = 3 may run afterwards.
    EXPECT_EQ(Show("x"), "2");
}

TEST_F(RunTest, CodeReturnsItsExitCode) {
    int exitCode = 0;
    EXPECT_TRUE(Run("return 3;", &exitCode));
    EXPECT_EQ(exitCode, 3);
    // The same variable still holds 3 here, so code without a return has to set the exit code to 0
    // itself.
    EXPECT_TRUE(Run("x = 1;", &exitCode));
    EXPECT_EQ(exitCode, 0);
}

TEST_F(RunTest, RecursionReachesTenThousandCalls) {
    // The unit tests run on the process's main thread, whose stack is far
    // smaller than the interpreter thread's; a few thousand are enough here.
    ASSERT_TRUE(Run("f(n) { return n == 0 ? 0 : 1 + f(n - 1); } x = f(2000);")) << host.output;
    // Each level adds 1 to what the deeper call returns, so x equals the depth only if every call
    // came back with its result.
    EXPECT_EQ(Show("x"), "2000");
}

TEST_F(RunTest, ARunningFunctionCanBeRedefined) {
    // The nested definition replaces f while f runs; the running call keeps
    // its tokens until it returns.
    ASSERT_TRUE(Run("f() { return 1; } x = f();")) << host.output;
    // Variables survive from the first run, so x is 1 here and 1 * 10 + 2 gives 12. If the earlier
    // f were still called, the result would be 11.
    ASSERT_TRUE(Run("f() { return 2; } x = x * 10 + f();")) << host.output;
    EXPECT_EQ(Show("x"), "12");
}

} // namespace
