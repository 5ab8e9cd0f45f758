// Source readers: the stack the tokenizer reads through. A file reader reads
// a file line by line through its section and prefix filter; a text reader
// reads a copy of a text (the code of a command line, or the replacement of a
// definition) in place of the name that stood for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct InterpContext;

// Longest physical line read at once; a longer one is read in pieces.
constexpr size_t MaxSourceLine = 1500;

// What all readers of one compile share.
struct CompileFiles {
    std::vector<std::string> openedFiles; // full paths of every file opened
    std::optional<std::string> baseDirectory;
    int readers = 0;
};

struct SourceReader {
    SourceReader* parent = nullptr;
    char* buffer = nullptr; // text: the whole copy; file: one line
    char* cursor = nullptr;
    char* textEnd = nullptr;
    const char* fileName = nullptr; // text readers share their parent's
    std::string ownedFileName;
    uint32_t lineNumber = 0;
    FILE* file = nullptr;
    bool ownsFile = true; // false for standard input, which stays open
    std::optional<std::string> linePrefix, sectionStart, sectionEnd;
    CompileFiles* shared = nullptr;

    std::string pending; // file text read but not yet cut into lines
    size_t pendingStart = 0;
    bool atEnd = false; // nothing more to read from the file
    bool isFile = false;
    bool returnedLine = false; // a line has been handed out before
    bool finished = false;     // end of file or end marker reached
    int replacementDepth = 0;  // text readers nested for definitions
};

// A text reader on a copy of `text`, taking over the parent's line number,
// file name and shared lists. With no parent it starts a compile.
SourceReader* OpenTextReader(SourceReader* parent, const char* text);

// The first file of a compile (no parent) or an included one. On failure the
// reader yields no lines and 0001 has been raised with `name`;; an included
// file already read in this compile yields no lines without an error.
// Readers with a parent also search the compile's base directory. The first
// file named "-" is standard input, read to its end. The first line of every
// file is skipped when it starts with "#!", so that a script can be run as a
// program of its own.
SourceReader* OpenSourceFile(InterpContext* cx, const char* name, SourceReader* parent);

// Moves to the next line; false after the last one.
bool ReadNextLine(SourceReader* reader);

// Closes the file and frees the buffer; the last reader of a compile frees
// the shared lists.
void CloseSourceReader(SourceReader* reader);
