/*
 * Compares texts byte by byte with A-Z folded to a-z.
 */
#include "base/Text.h"

bool EqualFolded(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b))
            return false;
    }
    // At least one text has ended; they are equal only if both have.
    return *a == *b;
}

bool EqualFoldedPrefix(const char* text, const char* prefix, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (FoldCase(text[i]) != FoldCase(prefix[i]))
            return false;
        // Both ended here, as the characters matched; reading on would pass the terminators.
        if (text[i] == '\0')
            return true;
    }
    return true;
}

bool EqualFoldedLength(const char* text, size_t length, const char* word) {
    for (size_t i = 0; i < length; ++i) {
        // The terminator test keeps a longer text from reading past the end of word.
        if (word[i] == '\0' || FoldCase(text[i]) != FoldCase(word[i]))
            return false;
    }
    return word[length] == '\0';
}

bool HasLowerLetter(const char* text) {
    for (; *text; ++text) {
        if (IsLowerLetter(*text))
            return true;
    }
    return false;
}
