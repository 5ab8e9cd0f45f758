#include "lib/StringAlgorithms.h"

#include <algorithm>
#include <cstring>

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

unsigned char UpperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

namespace {

unsigned char ByteAt(std::string_view bytes, size_t index, bool foldCase) {
    auto c = static_cast<unsigned char>(bytes[index]);
    return foldCase ? FoldAscii(c) : c;
}

// The byte of the longer array that follows the compared extent, against
// the zero that would end the shorter one.
int32_t CompareWithEnd(unsigned char longer, bool aIsLonger, bool foldCase) {
    if (longer == 0)
        return 0;
    if (foldCase)
        return aIsLonger ? longer : -int32_t(longer);
    return aIsLonger ? 1 : -1;
}

} // namespace

int32_t CompareText(std::string_view a, std::string_view b, size_t limit, bool foldCase) {
    size_t count = std::min(limit, std::max(a.size(), b.size()) + 1);
    for (size_t i = 0; i < count; ++i) {
        unsigned char x = i < a.size() ? ByteAt(a, i, foldCase) : 0;
        unsigned char y = i < b.size() ? ByteAt(b, i, foldCase) : 0;
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return 0;
}

int32_t CompareMemory(std::string_view a, int32_t maximumA, std::string_view b, int32_t maximumB,
                      bool hasCount, int32_t count, bool foldCase) {
    // An array that no longer stores its own first element compares as
    // empty; a negative count as none at all.
    int32_t extent = std::max<int32_t>(0, std::min(maximumA, maximumB));
    if (hasCount) {
        count = std::max<int32_t>(0, count);
        extent = std::min(extent, count);
    }
    for (int32_t i = 0; i < extent; ++i) {
        unsigned char x = ByteAt(a, size_t(i), foldCase);
        unsigned char y = ByteAt(b, size_t(i), foldCase);
        if (x != y)
            return foldCase ? int32_t(x) - int32_t(y) : (x < y ? -1 : 1);
    }
    if (!hasCount || count == extent || maximumA == maximumB)
        return 0;
    bool aIsLonger = maximumA > maximumB;
    unsigned char longer = ByteAt(aIsLonger ? a : b, size_t(extent), foldCase);
    return CompareWithEnd(longer, aIsLonger, foldCase);
}

TokenStep NextToken(std::string_view text, std::string_view delimiters) {
    size_t start = text.find_first_not_of(delimiters);
    if (start == std::string_view::npos)
        return {false, text.size(), text.size(), false};
    size_t end = text.find_first_of(delimiters, start);
    if (end == std::string_view::npos)
        return {true, start, text.size(), false};
    return {true, start, end, true};
}

size_t FindText(std::string_view text, std::string_view wanted) {
    size_t m = wanted.size();
    size_t n = text.size();
    // Short texts and single bytes: the library's scan wins over building
    // the skip table.
    if (m < 2 || n < 64 || m > n)
        return text.find(wanted);
    // How far the window may move on when its last byte is `c`: from the
    // last occurrence of `c` in the needle before its final byte, else the
    // whole needle. Byte shifts stay exact for needles up to 255 bytes and
    // only shorter (still safe) beyond.
    unsigned char skip[256];
    size_t longest = m < 255 ? m : 255;
    std::memset(skip, static_cast<int>(longest), sizeof skip);
    for (size_t i = m - 1 - (longest - 1); i + 1 < m; ++i)
        skip[static_cast<unsigned char>(wanted[i])] = static_cast<unsigned char>(m - 1 - i);
    const char* bytes = text.data();
    const char* needle = wanted.data();
    char last = needle[m - 1];
    char beforeLast = needle[m - 2];
    for (size_t at = 0; at <= n - m;) {
        char c = bytes[at + m - 1];
        // The last two bytes before the rest: a separator that ends the
        // needle ends many windows.
        if (c == last && bytes[at + m - 2] == beforeLast &&
            std::memcmp(bytes + at, needle, m - 2) == 0)
            return at;
        at += skip[static_cast<unsigned char>(c)];
    }
    return std::string_view::npos;
}
