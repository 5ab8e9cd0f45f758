// The parts of the string group that work on plain bytes, apart from the
// values they come from: letter folding, the comparisons of memcmp and
// memicmp with their rule for arrays of different extent, and one step of
// strtok.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A to Z folded to lower case; every other byte as it is.
unsigned char FoldAscii(unsigned char c);
unsigned char UpperAscii(unsigned char c);

// -1, 0 or 1 by the first differing byte (unsigned), as strcmp and strncmp
// return them here on every platform; with `foldCase` the bytes are folded
// first (stricmp and its relatives). At most `limit` bytes are compared, and
// the texts end at their ends.
int32_t CompareText(std::string_view a, std::string_view b, size_t limit, bool foldCase);

// memcmp and memicmp. `a` and `b` hold the arrays' bytes from the element
// referred to, at least up to index min(maximum, count) each; `maximumA` and
// `maximumB` are their maximum indices. The extent compared is the smaller
// maximum index (not the length), cut to `count` when one is given and
// smaller; when that much is equal, a count was given and differs from the
// extent, and the maxima differ, the next byte of the longer array is
// compared with a zero. memcmp gives -1, 0 or 1; memicmp the difference of
// the folded bytes.
int32_t CompareMemory(std::string_view a, int32_t maximumA, std::string_view b, int32_t maximumB,
                      bool hasCount, int32_t count, bool foldCase);

// Where `wanted` first occurs in `text`, as std::string_view::find finds
// it (npos when nowhere). Long texts are searched by skips over bytes that
// cannot end a match, so that a needle whose first byte is common (a
// separator) costs no more than one whose first byte is rare.
size_t FindText(std::string_view text, std::string_view wanted);

// One step of strtok on the text that remains: the token starts at `start`
// and ends at `end`; `delimited` tells that a delimiter sits at `end` (it is
// overwritten with a zero and the next step starts after it); otherwise the
// text ended there. No token when only delimiters remain.
struct TokenStep {
    bool found;
    size_t start;
    size_t end;
    bool delimited;
};
TokenStep NextToken(std::string_view text, std::string_view delimiters);
