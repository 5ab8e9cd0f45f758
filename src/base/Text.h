// ASCII text helpers. Letter folding: names in scripts, directives, file names
// and markers are compared with A-Z folded to a-z, whatever the C library's
// locale says.
#pragma once

#include <cstddef>

constexpr char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

constexpr bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks of source lines and command texts: blank, tab and the two line
// ends (not the vertical tab and form feed that C's isspace adds).
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whole texts equal without regard to letter case, inline for the name and
// member look-ups. Names are mostly written the same way each time, so equal
// bytes go first.
inline bool SameFoldedName(const char* a, const char* b) {
    for (; *a == *b; ++a, ++b) {
        if (!*a)
            return true;
    }
    for (; *a && *b; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b))
            return false;
    }
    return *a == *b;
}

// Whole texts equal without regard to letter case.
bool EqualFolded(const char* a, const char* b);
// The first `length` characters of both equal without regard to case (a text
// shorter than that must end at the same place).
bool EqualFoldedPrefix(const char* text, const char* prefix, size_t length);
// `text` of `length` characters equals the whole of `word`.
bool EqualFoldedLength(const char* text, size_t length, const char* word);

bool HasLowerLetter(const char* text);
