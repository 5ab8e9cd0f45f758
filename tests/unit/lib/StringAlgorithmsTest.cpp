// The byte-level rules of the string group: text comparison, memcmp's
// extent by maximum index with its one extra comparison, and strtok steps.
#include "lib/StringAlgorithms.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using std::string_view_literals::operator""sv;

struct TextCase {
    const char* a;
    const char* b;
    size_t limit;
    bool fold;
    int32_t expected;
};

TEST(StringAlgorithmsTest, CompareTextGivesTheSignOfTheFirstDifference) {
    const TextCase cases[] = {
        {"abc", "abc", 100, false, 0},   {"abc", "abd", 100, false, -1},
        {"ab", "abc", 100, false, -1},   {"abc", "ab", 100, false, 1},
        {"\xE9", "a", 100, false, 1}, // unsigned bytes
        {"abcx", "abcy", 3, false, 0},   {"a", "b", 0, false, 0},
        {"ABC", "abc", 100, false, -1},  {"ABC", "abc", 100, true, 0},
        {"[", "a", 100, true, -1},       // '[' is not a letter: 91 < 97
        {"\xC9", "\xE9", 100, true, -1}, // only ASCII letters fold
        {"", "", 100, false, 0},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(CompareText(c.a, c.b, c.limit, c.fold), c.expected) << c.a << " / " << c.b;
}

struct MemoryCase {
    std::string_view a;
    std::string_view b;
    bool hasCount;
    int32_t count;
    bool fold;
    int32_t expected;
};

TEST(StringAlgorithmsTest, CompareMemoryCountsByTheSmallerMaximumIndex) {
    const MemoryCase cases[] = {
        // Equal lengths differing in the last element: not compared.
        {"abcd", "abce", false, 0, false, 0},
        {"abcd", "abce", true, 4, false, 0},
        {"abcd", "abce", true, 3, false, 0},
        {"abcd", "abxe", false, 0, false, -1},
        // A shorter array with a larger count: the longer array's next
        // byte is compared with a zero.
        {"ab\0"sv, "abc\0"sv, true, 5, false, -1},
        {"abc\0"sv, "ab\0"sv, true, 5, false, 1},
        {"ab\0"sv, "ab\0\0"sv, true, 5, false, 0},
        {"ab\0"sv, "abc\0"sv, true, 2, false, 0},
        {"ab\0"sv, "abc\0"sv, false, 0, false, 0},
        // memicmp: differences of folded bytes.
        {"HELLO", "hello", false, 0, true, 0},
        {"abc\0"sv, "ABE\0"sv, false, 0, true, -2},
        {"ab\0"sv, "A\0"sv, true, 2, true, 'b'},
        {"a\0"sv, "ab\0"sv, true, 5, true, -'b'},
        // memcmp compares unsigned.
        {"\x80z", "\x7Fz", false, 0, false, 1},
        // Negative counts are none.
        {"abc", "xyz", true, -4, false, 0},
        // An empty array against a longer one with a count: its end is a zero.
        {"", "abc", true, 3, false, -1},
        {"", "abc", false, 0, false, 0},
    };
    for (const MemoryCase& c : cases) {
        int32_t maxA = int32_t(c.a.size()) - 1;
        int32_t maxB = int32_t(c.b.size()) - 1;
        EXPECT_EQ(CompareMemory(c.a, maxA, c.b, maxB, c.hasCount, c.count, c.fold), c.expected)
            << '"' << c.a << "\" / \"" << c.b << "\" count " << c.count;
    }
}

TEST(StringAlgorithmsTest, NextTokenSkipsLeadingDelimitersAndStopsAtTheNext) {
    struct Case {
        const char* text;
        const char* delimiters;
        TokenStep expected;
    };
    const Case cases[] = {
        {"one,two", ",", {true, 0, 3, true}}, {",,two", ",", {true, 2, 5, false}},
        {"a b;c", "; ", {true, 0, 1, true}},  {",,,", ",", {false, 3, 3, false}},
        {"", ",", {false, 0, 0, false}},      {"word", "", {true, 0, 4, false}},
    };
    for (const Case& c : cases) {
        TokenStep step = NextToken(c.text, c.delimiters);
        EXPECT_EQ(step.found, c.expected.found) << c.text;
        EXPECT_EQ(step.start, c.expected.start) << c.text;
        EXPECT_EQ(step.end, c.expected.end) << c.text;
        EXPECT_EQ(step.delimited, c.expected.delimited) << c.text;
    }
}

TEST(StringAlgorithmsTest, FoldingTouchesAsciiLettersOnly) {
    std::string lower, upper;
    for (int c = 0; c < 256; ++c) {
        lower += char(FoldAscii(static_cast<unsigned char>(c)));
        upper += char(UpperAscii(static_cast<unsigned char>(c)));
    }
    for (int c = 0; c < 256; ++c) {
        bool isUpper = c >= 'A' && c <= 'Z';
        bool isLower = c >= 'a' && c <= 'z';
        EXPECT_EQ(static_cast<unsigned char>(lower[c]), isUpper ? c + 32 : c) << c;
        EXPECT_EQ(static_cast<unsigned char>(upper[c]), isLower ? c - 32 : c) << c;
    }
}

// Texts and needles over a small alphabet, so that partial matches and
// repeated bytes are common, at lengths on both sides of where the skip
// search takes over, with needles longer than its byte shifts reach.
TEST(StringAlgorithmsTest, FindTextFindsWhatTheLibraryFinds) {
    std::mt19937 random(7);
    auto text = [&](size_t length, int letters) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i)
            bytes += char("ab,\xff"[random() % letters]);
        return bytes;
    };
    for (int round = 0; round < 4000; ++round) {
        int letters = 1 + int(random() % 4);
        std::string haystack = text(random() % 400, letters);
        std::string needle = text(random() % 7, letters);
        if (round % 10 == 0 && haystack.size() > 20) // a needle that occurs
            needle = haystack.substr(random() % (haystack.size() - 10), 1 + random() % 10);
        EXPECT_EQ(FindText(haystack, needle), std::string_view(haystack).find(needle))
            << haystack << " / " << needle;
    }
    std::string longNeedle = text(300, 3);
    std::string haystack = text(1000, 3) + longNeedle + text(50, 3);
    EXPECT_EQ(FindText(haystack, longNeedle), std::string_view(haystack).find(longNeedle));
    EXPECT_EQ(FindText(std::string(5000, 'a'), std::string(299, 'a') + "b"), std::string::npos);
}

} // namespace
