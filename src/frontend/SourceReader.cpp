/*
 * Supplies source text one line at a time, from a string or a file, leaving each line at the
 * reader's cursor. A reader opened inside another shares its parent's CompileFiles, which holds
 * the base directory, the files already opened and a count of readers; the last reader closed
 * deletes it. File lines pass the section markers and the optional prefix before they are handed
 * out. A text reader starts on its first line, whereas a file reader has none until ReadNextLine
 * succeeds.
 */
#include "frontend/SourceReader.h"

#include "driver/CommandLine.h"
#include "eval/Errors.h"
#include "eval/Memory.h"
#include "frontend/FileSearch.h"
#include "frontend/Text.h"
#include "platform/Paths.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool StartsWithFolded(const char* line, const std::string& marker) {
    return EqualFoldedPrefix(line, marker.c_str(), marker.size());
}

// Reads one physical line of at most MaxSourceLine characters into the
// buffer, without its line end. A line of exactly that length followed by
// its line end is still one line.
bool ReadPhysicalLine(SourceReader* reader) {
    size_t length = 0;
    int c = EOF;
    while (length < MaxSourceLine && (c = std::fgetc(reader->file)) != EOF && c != '\n')
        reader->buffer[length++] = static_cast<char>(c);
    // The loop stopped on a full buffer, so the line end may still be unread. It is consumed here,
    // or the next call would deliver an extra empty line; another character goes back and starts
    // the next physical line.
    if (length == MaxSourceLine) {
        int next = std::fgetc(reader->file);
        if (next != '\n' && next != EOF)
            std::ungetc(next, reader->file);
    }
    // An empty line leaves c equal to '\n', so only the real end of the file returns false; a last
    // line without a line feed is still delivered.
    if (length == 0 && c == EOF)
        return false;
    while (length > 0 && reader->buffer[length - 1] == '\r')
        --length;
    reader->buffer[length] = '\0';
    ++reader->lineNumber;
    return true;
}

bool ReadNextFileLine(SourceReader* reader) {
    if (reader->finished || !reader->file)
        return false;
    // No section flag is stored between calls: lines are returned only from inside a section, so a
    // line already returned means this call starts inside one.
    bool inSection = reader->returnedLine || !reader->sectionStart;
    for (;;) {
        if (!ReadPhysicalLine(reader)) {
            reader->finished = true;
            return false;
        }
        char* line = reader->buffer;
        while (IsBlank(*line))
            ++line;
        if (!*line)
            continue;
        if (!inSection) {
            if (StartsWithFolded(line, *reader->sectionStart))
                inSection = true;
            continue;
        }
        if (reader->sectionEnd && StartsWithFolded(line, *reader->sectionEnd)) {
            // Without a start marker nothing could open another section, so the file is done; with
            // one, lines are skipped until the marker comes again.
            if (!reader->sectionStart) {
                reader->finished = true;
                return false;
            }
            inSection = false;
            continue;
        }
        if (reader->linePrefix) {
            if (!StartsWithFolded(line, *reader->linePrefix))
                continue;
            line += reader->linePrefix->size();
            if (!*line)
                continue;
        }
        reader->cursor = line;
        reader->returnedLine = true;
        return true;
    }
}

SourceReader* NewReader(SourceReader* parent) {
    auto* reader = new SourceReader;
    reader->parent = parent;
    if (parent) {
        reader->shared = parent->shared;
        reader->lineNumber = parent->lineNumber;
        // Borrowed: the text may belong to the parent, which must then outlive this reader's use
        // of it.
        reader->fileName = parent->fileName;
    } else {
        reader->shared = new CompileFiles;
    }
    ++reader->shared->readers;
    return reader;
}

bool AlreadyOpened(const CompileFiles* shared, const std::string& path) {
    for (const std::string& opened : shared->openedFiles) {
        if (SamePath(opened, path))
            return true;
    }
    return false;
}

} // namespace

SourceReader* OpenTextReader(SourceReader* parent, const char* text) {
    SourceReader* reader = NewReader(parent);
    size_t length = std::strlen(text);
    reader->buffer = CopyText(text, length);
    reader->textEnd = reader->buffer + length;
    for (char* c = reader->buffer; c < reader->textEnd; ++c) {
        if (*c == '\r' || *c == '\n')
            *c = '\0';
    }
    reader->cursor = reader->buffer;
    // Text opened from a file reader has depth 1, and text opened from that text has depth 2.
    if (parent && !parent->file)
        reader->replacementDepth = parent->replacementDepth + 1;
    else if (parent)
        reader->replacementDepth = 1;
    return reader;
}

SourceReader* OpenSourceFile(InterpContext* cx, const char* name, SourceReader* parent) {
    SourceReader* reader = NewReader(parent);
    reader->isFile = true;
    reader->buffer = static_cast<char*>(AllocateOrDie(MaxSourceLine + 1));
    reader->buffer[0] = '\0';
    reader->cursor = reader->buffer;

    char* fixed = CopyText(name);
    FixDoubledBatchExtension(fixed);
    const std::optional<std::string>& base = reader->shared->baseDirectory;
    std::string found = SearchSourceFile(cx, fixed, parent && base ? &*base : nullptr);
    FreeMemory(fixed);

    if (!found.empty() && AlreadyOpened(reader->shared, found)) {
        reader->finished = true; // read once per compile: yields no lines
        return reader;
    }
    FILE* file = found.empty() ? nullptr : std::fopen(found.c_str(), "r");
    if (!file) {
        RaiseError(cx, ErrorNumber::SourceOpenFailed, name);
        reader->finished = true;
        return reader;
    }
    reader->file = file;
    reader->lineNumber = 0;
    reader->shared->openedFiles.push_back(found);
    reader->ownedFileName = found;
    reader->fileName = reader->ownedFileName.c_str();
    if (!parent) {
        FileSpec spec = SplitFileSpec(reader->fileName);
        reader->shared->baseDirectory = std::string(spec.directory, spec.directoryLength);
        // In a batch file only the lines between these markers are source: after GOTO ORVAN_EXIT a
        // line x = 1 is returned, and :ORVAN_EXIT ends the section.
        if (spec.extensionLength == 4 && EqualFolded(spec.extension, ".BAT")) {
            reader->sectionStart = "GOTO ORVAN_EXIT";
            reader->sectionEnd = ":ORVAN_EXIT";
        }
    }
    return reader;
}

bool ReadNextLine(SourceReader* reader) {
    if (reader->isFile)
        return ReadNextFileLine(reader);
    // For the text a, line feed, b the length is 3: the first call moves to offset 2, the second
    // computes 4, past textEnd, and returns false with the cursor unmoved.
    char* next = reader->cursor + std::strlen(reader->cursor) + 1;
    if (next >= reader->textEnd)
        return false;
    reader->cursor = next;
    return true;
}

void CloseSourceReader(SourceReader* reader) {
    if (reader->file)
        std::fclose(reader->file);
    FreeMemory(reader->buffer);
    if (--reader->shared->readers == 0)
        delete reader->shared;
    delete reader;
}
