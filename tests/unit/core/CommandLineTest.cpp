/*
 * Checks the steps that turn command-line text into arguments and decide whether it names a source
 * file: trimming, unquoting, splitting, judging and completing extensions. The functions that edit
 * text work in place, so the tests hand them a std::string's buffer and read the result up to its
 * terminator. An ArgumentVector made by SplitArguments is given back through FreeArguments once
 * its strings have been looked at.
 */
#include "core/frontend/CommandLine.h"
#include "base/Memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the strings before FreeArguments runs, so the result does not depend on the storage of
// the arguments.
std::vector<std::string> Split(const char* text) {
    ArgumentVector arguments = SplitArguments(text);
    std::vector<std::string> result(arguments.strings, arguments.strings + arguments.count);
    FreeArguments(&arguments);
    return result;
}

std::string Trimmed(const char* text) {
    std::string copy = text;
    TrimBlanks(copy.data());
    // The in-place trim does not change the size of copy. Going through c_str() ends the result at
    // the new terminator instead of carrying leftover characters along.
    return copy.c_str();
}

TEST(CommandLine, TrimBlanksRemovesBlanksAtBothEnds) {
    EXPECT_EQ(Trimmed(" \t\r\nx y \n"), "x y");
    EXPECT_EQ(Trimmed("   "), "");
    EXPECT_EQ(Trimmed(""), "");
}

// The quotes must be two separate characters of the same kind, so a lone quote stays. Blanks just
// inside the pair go with it: ` a ` gives a.
TEST(CommandLine, StripEnclosingQuotes) {
    struct Case {
        const char* text;
        bool stripped;
        const char* result;
    } cases[] = {
        {"\"x = 5\"", true, "x = 5"}, {"'hello.vok'", true, "hello.vok"},
        {"` a `", true, "a"},         {"\"", false, "\""},
        {"\"a'", false, "\"a'"},      {"a\"", false, "a\""},
        {"\"\"", true, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(StripEnclosingQuotes(text.data()), c.stripped) << c.text;
        EXPECT_STREQ(text.c_str(), c.result) << c.text;
    }
}

TEST(CommandLine, SplitArguments) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(Split("a b\tc"), (Args{"a", "b", "c"}));
    // Quotes may open and close within an argument, and the blank between them does not split: ab,
    // c d and e join to abc de.
    EXPECT_EQ(Split("ab\"c d\"e"), (Args{"abc de"}));
    EXPECT_EQ(Split("a \"\" b"), (Args{"a", "", "b"}));
    // Empty text still gives one empty argument, while trailing blanks add none.
    EXPECT_EQ(Split(""), (Args{""}));
    EXPECT_EQ(Split("a   "), (Args{"a"}));
    EXPECT_EQ(Split("\"open quote runs on"), (Args{"open quote runs on"}));
    EXPECT_EQ(Split("a\\\"b c\""), (Args{"a\\b c"})); // no escape characters
}

// An = that starts the second argument rules a file out, as in "a =b"; one further inside does
// not, as in "a b=c".
TEST(CommandLine, LooksLikeSourceFile) {
    struct Case {
        const char* text;
        bool isFile;
    } cases[] = {
        {"hello.vok", true},  {"HELLO.VOK a b", true},  {"run.bat", true},
        {"Hello", true},      {"Prog a b", true},       {"x = 5", false},
        {"Hello.txt", false}, {"printf(\"x\")", false}, {"a b=c", true},
        {"a =b", false},      {"f \"\"", false},        {"x.BAT.BAT", true},
        {"a-b", false},
    };
    for (const Case& c : cases) {
        ArgumentVector arguments = SplitArguments(c.text);
        EXPECT_EQ(LooksLikeSourceFile(&arguments), c.isFile) << c.text;
        FreeArguments(&arguments);
    }
}

TEST(CommandLine, FixDoubledBatchExtension) {
    struct Case {
        const char* name;
        const char* fixed;
    } cases[] = {
        {"go.BAT.BAT", "go.BAT"}, {"go.bat.Bat", "go.bat"}, {".BAT.BAT", ".BAT"},
        {"go.BAT", "go.BAT"},     {"BAT.BAT", "BAT.BAT"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        FixDoubledBatchExtension(name.data());
        EXPECT_STREQ(name.c_str(), c.fixed) << c.name;
    }
}

TEST(CommandLine, AddDefaultExtensionOnlyWithoutOne) {
    // "-" is standard input, not a file named "-.VOK".
    for (auto [before, after] :
         {std::pair{"Hello", "Hello.VOK"}, std::pair{"a.b", "a.b"}, std::pair{"-", "-"}}) {
        ArgumentVector arguments = SplitArguments(before);
        AddDefaultExtension(&arguments);
        EXPECT_STREQ(arguments.strings[0], after);
        FreeArguments(&arguments);
    }
}

// The extension starts at the first dot, and the parts are read by pointer and length.
TEST(CommandLine, SplitFileSpec) {
    FileSpec spec = SplitFileSpec("name.tar.gz");
    EXPECT_EQ(spec.directoryLength, 0u);
    EXPECT_EQ(std::string(spec.name, spec.nameLength), "name");
    EXPECT_EQ(std::string(spec.extension, spec.extensionLength), ".tar.gz");

    spec = SplitFileSpec("noext");
    EXPECT_EQ(spec.nameLength, 5u);
    EXPECT_EQ(spec.extensionLength, 0u);
}

} // namespace
