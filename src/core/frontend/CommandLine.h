// Command-line text: trimming, quotes, splitting into arguments, and telling a
// source file from code.
#pragma once

#include <cstddef>

// An owned array of owned, zero-terminated strings.
struct ArgumentVector {
    int count;
    char** strings;
};

// Characters that make a word code rather than a file name.
extern const char OperatorCharacters[];

// Removes leading and trailing " \t\n\r" in place.
void TrimBlanks(char* text);

// A text wholly inside matching quotes (double, single or back) loses them
// and is trimmed again; returns whether it changed.
bool StripEnclosingQuotes(char* text);

// Splits at blanks and tabs; double quotes group and are removed; there are
// no escape characters. An empty text gives one empty argument.
ArgumentVector SplitArguments(const char* text);
void FreeArguments(ArgumentVector* arguments);
ArgumentVector CopyArguments(const ArgumentVector& arguments);

// True when the first argument names a source or batch file.
bool LooksLikeSourceFile(ArgumentVector* arguments);

// The source-file name that stands for the script on standard input.
extern const char StandardInputName[];
bool IsStandardInputName(const char* name);

// Appends ".VOK" to the first argument if its file part has no extension
// (not to the name of standard input).
void AddDefaultExtension(ArgumentVector* arguments);

// The three pieces of a path: directory (up to the last separator), file name
// and extension (from the first "." of the file name, dot included).
struct FileSpec {
    const char* directory;
    size_t directoryLength;
    const char* name;
    size_t nameLength; // without the extension
    const char* extension;
    size_t extensionLength;
};
FileSpec SplitFileSpec(const char* path);

// "x.BAT.BAT" (at least 8 characters) loses its last four.
void FixDoubledBatchExtension(char* name);
