// Listing a directory: the pattern rule of the Linux listing, and the
// attributes and sizes of a small tree made here.
#include "platform/DirectoryList.h"
#include "platform/Paths.h"
#include "support/CaseNames.h"
#include "support/TempPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

#ifndef _WIN32
struct MatchCase {
    const char* name;
    const char* pattern;
    const char* file;
    bool matches;
};

// A name without a dot still matches "*.*", so that pattern is not read literally. Elsewhere the
// pattern has to cover the name to its end: "a*z" takes "abcz" but not "abcza", where a character
// follows the last z.
const MatchCase MatchCases[] = {
    {"StarDotStarMatchesAll", "*.*", "README", true},
    {"StarDotStarMatchesDotFiles", "*.*", ".profile", true},
    {"StarMatchesAll", "*", "a.b.c", true},
    {"ExtensionPattern", "*.vok", "Hello.VOK", true}, // letter case ignored
    {"ExtensionPatternMisses", "*.vok", "hello.vo", false},
    {"QuestionMarkIsOneCharacter", "a?c", "abc", true},
    {"QuestionMarkNeedsACharacter", "a?c", "ac", false},
    {"StarInTheMiddle", "a*z", "abcz", true},
    {"StarInTheMiddleMisses", "a*z", "abcza", false},
    {"LiteralName", "name", "name", true},
    {"EmptyPatternMatchesNothing", "", "x", false},
};

class PatternTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PatternTest, Matches) {
    EXPECT_EQ(MatchesPattern(GetParam().pattern, GetParam().file), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternTest, ::testing::ValuesIn(MatchCases),
                         NamedBy<&MatchCase::name>());
#endif

TEST(DirectoryListTest, ListsNamesSizesAndDirectories) {
    std::filesystem::path root = UniqueTempPath("tree");
    std::filesystem::create_directories(root / "sub");
    {
        FILE* file = std::fopen((root / "five.txt").string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("12345", file);
        // Closing writes out the buffered bytes; the size of 5 checked below depends on it.
        std::fclose(file);
    }
    // Keyed by name, so the order of the listing does not matter and further entries do no harm.
    std::map<std::string, DirectoryEntry> byName;
    for (const DirectoryEntry& entry : ListDirectory(root.string() + PathSeparator() + "*.*"))
        byName[entry.name] = entry;
    // Asserted before the lookups below, because operator[] would quietly insert an empty entry
    // for a missing name.
    ASSERT_EQ(byName.count("five.txt"), 1u);
    ASSERT_EQ(byName.count("sub"), 1u);
    EXPECT_EQ(byName["five.txt"].size, 5u);
    EXPECT_TRUE(byName["five.txt"].attributes & AttributeArchive);
    EXPECT_FALSE(byName["five.txt"].attributes & AttributeDirectory);
    EXPECT_TRUE(byName["sub"].attributes & AttributeDirectory);
    // A last write of today: a year after 1980 and a month 1 to 12.
    uint16_t date = byName["five.txt"].dosDate;
    // A DOS date keeps the years since 1980 in the top seven bits, the month in the next four and
    // the day in the low five. 15 March 2024 is 22639: shifted right by 9 it gives 44, and shifted
    // by 5 and masked with 15 it gives 3. More than 40 means 2021 or later.
    EXPECT_GT(date >> 9, 40);
    EXPECT_GE((date >> 5) & 15, 1);
    EXPECT_LE((date >> 5) & 15, 12);
    // A pattern without matches and a directory that does not exist give the same answer, an empty
    // list.
    EXPECT_TRUE(ListDirectory(root.string() + PathSeparator() + "*.none").empty());
    EXPECT_TRUE(ListDirectory(root.string() + PathSeparator() + "missing" + PathSeparator() + "*.*")
                    .empty());
    std::filesystem::remove_all(root);
}

} // namespace
