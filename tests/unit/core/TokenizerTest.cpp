/*
 * Compiles short script texts and checks the token lists they produce, along with error messages,
 * the function table and source positions. Most tests hand a source string to a Compiled object,
 * check ok(), then compare Tokens() for the global code or for a named function. Tests about lines
 * first write a TemporaryFile, because code given as text has no position line in its reports. The
 * fixture compares the numbers of live token nodes and values before and after a test, so a
 * Compiled has to be destroyed before TearDown; keeping it a local variable of the test body
 * ensures that.
 */
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/TokenNode.h"
#include "support/Compiled.h"
#include "support/TempPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

// The expected text is compared character for character with the dump, so spacing and the marks
// attached to a token, such as )call or ,arg, are part of the expectation.
struct TokenCase {
    const char* source;
    const char* tokens;
};

class TokenizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counts are taken as a baseline instead of being expected to be zero, so nodes or
        // values alive before the test are not mistaken for leaks.
        tokens_ = LiveTokenCount();
        values_ = LiveValueCount();
    }
    void TearDown() override {
        // Runs after the test body has destroyed its local Compiled objects, so the tests of
        // failing compiles also check that a half-built list is released.
        EXPECT_EQ(LiveTokenCount(), tokens_) << "token nodes leaked";
        EXPECT_EQ(LiveValueCount(), values_) << "values leaked";
    }

private:
    long tokens_ = 0;
    long values_ = 0;
};

TEST_F(TokenizerTest, TokenSequences) {
    // Context decides a token's kind: a minus after ], ) or a number is binary, but the second one
    // in "a - -b" follows an operator and becomes -unary. A comma directly inside f( is ,arg,
    // while the one in the inner (b, c) stays plain. 017 is 1*8+7 = 15, but 08 becomes the float 8
    // because 8 is no octal digit. Adjoining literals merge into one token, and a double-quoted
    // part anywhere among them adds the closing zero: 'a' "bc" has it, 'ab' 'c' does not.
    const TokenCase cases[] = {
        {"IF While RETURN if2", "{ IF WHILE RETURN NAME:if2 }"},
        {"a - -b", "{ NAME:a - -unary NAME:b }"},
        {"a+=1", "{ NAME:a += 1 }"},
        {"a===b", "{ NAME:a == = NAME:b }"},
        {"a<<=1 b>>=2 c!=d e&&=f; +=", "{ NAME:a <<= 1 NAME:b >>= 2 NAME:c != NAME:d "
                                       "NAME:e && = NAME:f ; +unary = }"},
        {"x++ + y", "{ NAME:x ++ +unary NAME:y }"},
        {"a[i] - (b) - f(c) - 2 - s.m - 1",
         "{ NAME:a [ NAME:i ] - ( NAME:b ) - f( NAME:c )call - 2 - NAME:s .m - 1 }"},
        {"f(a, (b, c))", "{ f( NAME:a ,arg ( NAME:b , NAME:c ) )call }"},
        {"f()", "{ f( )call }"},
        {"f(g(a, b), c)", "{ f( g( NAME:a ,arg NAME:b )call ,arg NAME:c )call }"},
        {"x ? y : z", "{ NAME:x ? NAME:y :cond NAME:z }"},
        {"a ? b ? c : d : e", "{ NAME:a ? NAME:b ? NAME:c :cond NAME:d :cond NAME:e }"},
        {"switch (x) { case 1: break; default: }",
         "{ SWITCH ( NAME:x ) { CASE 1 :case BREAK ; DEFAULT :case } }"},
        {"L1: goto L1; goto;", "{ LABEL:L1 GOTO:L1 ; GOTO:- ; }"},
        {"s.x = t. y", "{ NAME:s .x = NAME:t .y }"},
        {"12 12.0 1e3 017 0x1F .5 08", "{ 12 12f 1000f 15 31 0.5f 8f }"},
        {"\"abc\" \"def\"", "{ \"abcdef\\0\" }"},
        {"'a' \"bc\"", "{ \"abc\\0\" }"},
        {"'ab' 'c'", "{ 'abc' }"},
        {"\"ab\" 'c'", "{ \"abc\\0\" }"},
        {"\"\"", "{ \"\\0\" }"},
        {"x = \"a//b\" // comment", "{ NAME:x = \"a//b\\0\" }"},
        {"`a\\n` \"\\x41\\101\\400\"", "{ \"a\\nAA\\00\\0\" }"},
        {"/* a /* b */ c */ x", "{ NAME:x }"},
        {"/* \" */ y", "{ NAME:y }"},
        {"a $b c\\d", "{ NAME:a NAME:$b NAME:c\\d }"},
    };
    // EXPECT instead of ASSERT lets the remaining rows run after a mismatch, and the printed
    // source tells which row failed.
    for (const TokenCase& c : cases) {
        Compiled compiled(c.source);
        EXPECT_TRUE(compiled.ok()) << c.source << "\n" << compiled.errors();
        EXPECT_EQ(compiled.Tokens(), c.tokens) << c.source;
    }
}

TEST_F(TokenizerTest, Definitions) {
    // A replacement is expanded where the name is used, not where it is defined: A stands for B, B
    // is defined a line later, and a still ends as 7. That row also shows that directive and
    // definition names ignore case. Comments are dropped from a replacement, an empty one
    // vanishes, and a string from a replacement still merges with the literal after it.
    const TokenCase cases[] = {
        {"#define MAX 100 // limit\nx = MAX", "{ NAME:x = 100 }"},
        {"#define MAX 1 /* one */ + 2\nx = MAX", "{ NAME:x = 1 + 2 }"},
        {"#define DEBUG\nx = DEBUG 1", "{ NAME:x = 1 }"},
        {"#Define A B\n#define B 7\nx = a", "{ NAME:x = 7 }"},
        {"x = _ntcon_", "{ NAME:x = 1 }"},
        {"#define S \"a\"\nx = S \"b\"", "{ NAME:x = \"ab\\0\" }"},
    };
    for (const TokenCase& c : cases) {
        Compiled compiled(c.source);
        EXPECT_TRUE(compiled.ok()) << c.source << "\n" << compiled.errors();
        EXPECT_EQ(compiled.Tokens(), c.tokens) << c.source;
    }
}

TEST_F(TokenizerTest, FunctionDefinitionsAreCutOut) {
    // Definitions stand before and between the global statements, so the global list must close up
    // around the gaps they leave.
    Compiled compiled("foo(a, b) { return a ? b : 0; } x = 1; bar() {} y = 2;");
    ASSERT_TRUE(compiled.ok()) << compiled.errors();
    EXPECT_EQ(compiled.Tokens(), "{ NAME:x = 1 ; NAME:y = 2 ; }");
    // Looking the function up as FOO finds foo. Its list keeps the header in front of the body,
    // with the parameter names but without the comma between them.
    EXPECT_EQ(compiled.Tokens("FOO"),
              "foo( NAME:a NAME:b )call { RETURN NAME:a ? NAME:b :cond 0 ; }");
    EXPECT_EQ(compiled.Tokens("bar"), "bar( )call { }");
}

TEST_F(TokenizerTest, CallsFollowedByBlocksInsideBlocksAreNotDefinitions) {
    // A name, parentheses and a block are not enough to make a definition: foo stands inside
    // another block and f follows an assignment. Both stay calls in the global list, and the
    // blocks after them remain ordinary blocks.
    Compiled compiled("{ foo(a) { } } x = f(1) { }");
    ASSERT_TRUE(compiled.ok()) << compiled.errors();
    EXPECT_FALSE(compiled.HasFunction("foo"));
    EXPECT_FALSE(compiled.HasFunction("f"));
    EXPECT_EQ(compiled.Tokens(), "{ { foo( NAME:a )call { } } NAME:x = f( 1 )call { } }");
}

TEST_F(TokenizerTest, TrailingParameterCommaIsAccepted) {
    // The comma after the last parameter adds no parameter and no token. Leaving out a comma
    // between two names is an error instead, see "foo(a b)" in CompileErrors.
    Compiled compiled("f(a,) { }");
    ASSERT_TRUE(compiled.ok()) << compiled.errors();
    EXPECT_EQ(compiled.Tokens("f"), "f( NAME:a )call { }");
}

TEST_F(TokenizerTest, LaterDefinitionReplacesEarlier) {
    // The second body takes the place of the first; the two are not joined, and the repeated name
    // is no error.
    Compiled compiled("f() { 1; } f() { 2; }");
    ASSERT_TRUE(compiled.ok());
    EXPECT_EQ(compiled.Tokens("f"), "f( )call { 2 ; }");
}

TEST_F(TokenizerTest, PartnersLinkBracketsAndConditionals) {
    // Nests the different kinds of pairs in one expression, so a link to the wrong partner shows
    // up either as a one-way link or as a mixed pair of signs.
    Compiled compiled("a[(b)] ? f(c, {d}) : e");
    ASSERT_TRUE(compiled.ok());
    const TokenNode* node = compiled.GlobalList();
    int partnered = 0;
    for (; node; node = node->next) {
        if (!node->partner)
            continue;
        ++partnered;
        // The link must be mutual: following it twice leads back to the starting node.
        EXPECT_EQ(node->partner->partner, node) << TokenText(node);
        // TokenText gives the bare sign here, without the function name or the call and cond marks
        // of the dump, so the parentheses of f(...) and of (b) are both covered by "()" and ")(".
        std::string pair = std::string(TokenText(node)) + TokenText(node->partner);
        EXPECT_TRUE(pair == "[]" || pair == "][" || pair == "()" || pair == ")(" || pair == "{}" ||
                    pair == "}{" || pair == "?:" || pair == ":?")
            << pair;
    }
    EXPECT_EQ(partnered, 12); // [ ( ? f( { and the implicit braces, both ways
}

struct ErrorCase {
    const char* source;
    const char* message;
};

TEST_F(TokenizerTest, CompileErrors) {
    const ErrorCase cases[] = {
        {"x = 3 */ 2", "1002: End comment (\"*/\") found, but no begin comment (\"/*\")."},
        {"/* open", "1003: End-comment (\"*/\") never found."},
        {"/* a /* b */", "1003: End-comment (\"*/\") never found."},
        {"x = (1", "1101: Unmatched grouping \"(\" in function \":Global Initialization:\"; "
                   "\")\" expected."},
        {"f(a) { x = [1 }", "1101: Unmatched array \"[\" in function \"f\"; \"]\" expected."},
        {"f(a) { g(1 }", "1101: Unmatched function call \"(\" in function \"f\"; \")\" expected."},
        {"x ? y", "1101: Unmatched conditional \"?\" in function \":Global Initialization:\"; "
                  "\":\" expected."},
        {"{ x", "1101: Unmatched block \"{\" in function \":Global Initialization:\"; \"}\" "
                "expected."},
        {"}", "1102: Mismatched \"}\" in function \":Global Initialization:\"."},
        {"x = 1)", "1103: No matching \"(\" for \")\" in function \":Global Initialization:\"."},
        {"f(a) { x = 1) }", "1103: No matching \"(\" for \")\" in function \"f\"."},
        {"x = 1]",
         "1104: No matching array \"[\" for \"]\" in function \":Global Initialization:\"."},
        {"x = \"abc", "1105: No terminating <\"> for string \"abc."},
        {"x = 'a", "1105: No terminating <'> for string 'a."},
        {"switch (x) { case: }", "1201: CASE statement without value in function "
                                 "\":Global Initialization:\"."},
        {"x = 1 : 2", "1202: No matching conditional \"?\" or CASE for \":\" in function "
                      "\":Global Initialization:\"."},
        {"x = a ? : b", "1202: No matching conditional \"?\" or CASE for \":\" in function "
                        "\":Global Initialization:\"."},
        {"a ? b; : c", "1202: No matching conditional \"?\" or CASE for \":\" in function "
                       "\":Global Initialization:\"."},
        {"foo(A) { }", "1401: Invalid parameter 1 declaration for function: foo."},
        {"foo(a, 2) { }", "1401: Invalid parameter 2 declaration for function: foo."},
        {"foo(a b) { }", "1401: Invalid parameter 2 declaration for function: foo."},
        {"foo(a) { x = 1;", "1402: Function foo is unfinished."},
        {"# define X 1", "1001: Unrecognized Preprocessor Directive \"# define X 1\"."},
        {"#pragma once", "1001: Unrecognized Preprocessor Directive \"#pragma once\"."},
        {"#define", "1001: Unrecognized Preprocessor Directive \"#define\"."},
        {"#include lib.vok", "1004: Initial \"<\" not found for #INCLUDE directive."},
        {"#include <lib.vok", "1005: Terminating \">\" not found for #INCLUDE directive."},
        {"#include \"a,b,c,d,e,f\"", "1006: Too many arguments to #include directive."},
        {"#include \"\"", "0001: Unable to open source file \"\" for reading."},
        {"#define A A\nA", "1007: Definition \"A\" is replaced within its own replacement "
                           "more than 64 levels deep."},
    };
    // Comparing the complete output, not a part of it, also checks that a failed compile reports
    // one message and no follow-up errors.
    for (const ErrorCase& c : cases) {
        Compiled compiled(c.source);
        EXPECT_FALSE(compiled.ok()) << c.source;
        // Code given as text has no position line: the report is exactly the
        // console form of the message.
        EXPECT_EQ(compiled.errors(), std::string("\n\r") + c.message + "\n\r\a\a") << c.source;
    }
}

TEST_F(TokenizerTest, FailedCompileKeepsCompletedFunctions) {
    // good is complete before the error in bad is met. It stays in the table, as does the entry
    // for the global code, while bad must not appear half-built.
    Compiled compiled("good() { } bad(A) { }");
    EXPECT_FALSE(compiled.ok());
    EXPECT_TRUE(compiled.HasFunction("good"));
    EXPECT_FALSE(compiled.HasFunction("bad"));
    EXPECT_TRUE(compiled.HasFunction(":Global Initialization:"));
}

// Keeps a script on disk for the length of a scope. Declare it before the Compiled that reads it,
// so that the file is removed after the Compiled is destroyed.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& text) {
        path_ = UniqueTempPath("orvan_tokenizer_test.vok");
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // anyone opens the path. Binary mode keeps each \n a single byte on all platforms.
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TemporaryFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST_F(TokenizerTest, LineMarkersFollowLinesAndEmptyLinesLeaveNoTrace) {
    TemporaryFile file("a\n\n\nb\nf(x)\n{\n  y\n}\n");
    Compiled compiled(file.path(), true);
    ASSERT_TRUE(compiled.ok()) << compiled.errors();
    std::string marker = "FILE:" + std::string(compiled.Tokens(nullptr, true)).substr(7);
    std::string global = compiled.Tokens(nullptr, true);
    EXPECT_NE(global.find("LINE:1 NAME:a LINE:4 NAME:b LINE:5"), std::string::npos) << global;
    std::string function = compiled.Tokens("f", true);
    EXPECT_NE(function.find("LINE:6 f( NAME:x )call { LINE:7 NAME:y LINE:8 }"), std::string::npos)
        << function;
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // function's list begins with its own file marker.
    EXPECT_EQ(function.rfind("FILE:", 0), 0u) << function;
}

TEST_F(TokenizerTest, ErrorsInFilesNameTheFileAndLine) {
    TemporaryFile file("x = 1;\n\ny = (2;\nz = 3 */ 4;\n");
    Compiled compiled(file.path(), true);
    EXPECT_FALSE(compiled.ok());
    // The file name is cut from the token dump: the 7 characters of "{ FILE:" are skipped and as
    // many are taken as the path is long. The markers are requested with the second argument of
    // Tokens.
    std::string expected = "\n\r1002: End comment (\"*/\") found, but no begin comment "
                           "(\"/*\").\n\r\a\aError near: File \"" +
                           compiled.Tokens(nullptr, true).substr(7, file.path().size()) +
                           "\", Line Number 4\n\r";
    EXPECT_EQ(compiled.errors(), expected);
}

TEST_F(TokenizerTest, LongLinesAreReadInPieces) {
    // The first line has 1499 + 1 = 1500 characters and still counts as one line. The second has
    // 1501, so its b falls into a second piece.
    std::string exact(1499, ' ');
    exact += "a";
    std::string longer(1500, ' ');
    longer += "b";
    TemporaryFile file(exact + "\n" + longer + "\nc\n");
    Compiled compiled(file.path(), true);
    ASSERT_TRUE(compiled.ok()) << compiled.errors();
    std::string tokens = compiled.Tokens(nullptr, true);
    // A further piece advances the line number like a new line: b, on the second line of the file,
    // is reported at 3, and c, on the third, at 4.
    EXPECT_NE(tokens.find("LINE:1 NAME:a LINE:3 NAME:b LINE:4 NAME:c"), std::string::npos)
        << tokens;
}

// Positions come from the tokens themselves up to the largest line they can
// hold and from marker nodes beyond; a function's name and parameters on
// the line before its brace have the brace's line. The first token of
// every name must report the line its table row says, on both sides of the
// limit.
TEST_F(TokenizerTest, EveryTokenHasTheLineItWasReadFrom) {
    // Rows must be in ascending line order, because the loop that builds the text can only add
    // newlines and never go back.
    struct Placed {
        uint32_t line;
        const char* code;
    };
    const uint32_t last = MaxNodeLine;
    const Placed placed[] = {
        {1, "a1 = 1;"},
        {2, "a2 = a1"},
        {4, "+ a4;"},
        {last - 1, "f(p1,"},
        {last, "p2)"},
        {last + 1, "{ b1 = p1;"},
        {last + 2, "b2 = p2; }"},
        {last + 3, "a5 = 1; a6"},
        {last + 5, "= a7;"},
        {last + 6, "g(q)"},
        {last + 7, "{ c1 = q; }"},
    };
    // The line each name is expected at (p1 is on the name's line).
    const std::map<std::string, uint32_t> expected = {
        {"a1", 1},        {"a2", 2},        {"a4", 4},        {"p1", last + 1},
        {"p2", last},     {"b1", last + 1}, {"b2", last + 2}, {"a5", last + 3},
        {"a6", last + 3}, {"a7", last + 5}, {"q", last + 7},  {"c1", last + 7},
    };
    std::string text;
    uint32_t line = 1;
    for (const Placed& row : placed) {
        for (; line < row.line; ++line)
            text += "\n";
        text += row.code;
    }
    text += "\n";
    TemporaryFile file(text);
    Compiled compiled(file.path(), true);
    ASSERT_TRUE(compiled.ok()) << compiled.errors();

    std::map<std::string, uint32_t> seen;
    // The null pointer stands for the global code. Its cast gives the braced list a single element
    // type, without which the loop would not compile.
    for (const char* function : {static_cast<const char*>(nullptr), "f", "g"}) {
        FunctionDef* def =
            FindFunction(compiled.context(), function ? function : GlobalInitializationName, false);
        ASSERT_NE(def, nullptr);
        // bodyOpen is the brace, and the name and parameters lie before it, so the walk has to go
        // back to the head of the list to include p1, p2 and q.
        TokenNode* node = def->bodyOpen;
        while (node->prev)
            node = node->prev;
        for (; node; node = node->next) {
            if (node->code != TOK_NAME)
                continue;
            // CurrentSourcePosition answers for the context's error token, so pointing that at a
            // node asks for the position an error there would report.
            compiled.context()->errorToken = node;
            const char* name = nullptr;
            uint32_t at = 0;
            ASSERT_TRUE(CurrentSourcePosition(compiled.context(), &name, &at))
                << node->operand.text;
            seen.emplace(node->operand.text, at); // the first of each name
        }
    }
    // Takes the borrowed node out of the context again, so nothing later is reported at the last
    // name visited.
    compiled.context()->errorToken = nullptr;
    EXPECT_EQ(seen, expected);
}

} // namespace
