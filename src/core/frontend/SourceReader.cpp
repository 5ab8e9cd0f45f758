#include "core/frontend/SourceReader.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/eval/Errors.h"
#include "core/frontend/CommandLine.h"
#include "core/frontend/FileSearch.h"
#include "platform/Paths.h"

#include <cstring>

namespace {

bool StartsWithFolded(const char* line, const std::string& marker) {
    return EqualFoldedPrefix(line, marker.c_str(), marker.size());
}

// Reads the next chunk of the file into the reader's pending text. Files
// are read in large blocks (in text mode, so line ends and the end-of-file
// mark are the C library's); lines are then cut out of memory.
constexpr char EndOfFileMark = 26;

bool FillPending(SourceReader* reader) {
    constexpr size_t BlockSize = 1 << 16;
    if (reader->pendingStart > 0) {
        reader->pending.erase(0, reader->pendingStart);
        reader->pendingStart = 0;
    }
    size_t old = reader->pending.size();
    reader->pending.resize(old + BlockSize);
    size_t got = std::fread(&reader->pending[old], 1, BlockSize, reader->file);
    // The end-of-file mark (Ctrl+Z) ends a source wherever the C library's
    // text mode does not stop at it itself: the rest is never read.
    if (void* mark = got ? std::memchr(&reader->pending[old], EndOfFileMark, got) : nullptr) {
        got = static_cast<size_t>(static_cast<char*>(mark) - &reader->pending[old]);
        std::fseek(reader->file, 0, SEEK_END);
        (void)std::fgetc(reader->file); // at the end, so the next read gives nothing
    }
    reader->pending.resize(old + got);
    return got > 0;
}

// Reads one physical line of at most MaxSourceLine characters into the
// buffer, without its line end. A line of exactly that length followed by
// its line end is still one line; a longer one is read in pieces.
bool ReadPhysicalLine(SourceReader* reader) {
    for (;;) {
        const char* start = reader->pending.data() + reader->pendingStart;
        size_t available = reader->pending.size() - reader->pendingStart;
        const char* end = static_cast<const char*>(std::memchr(start, '\n', available));
        size_t length = end ? static_cast<size_t>(end - start) : available;
        bool complete = end != nullptr || reader->atEnd || length > MaxSourceLine;
        if (!complete) {
            reader->atEnd = !FillPending(reader);
            continue;
        }
        if (length == 0 && !end)
            return false; // nothing left
        size_t taken = length > MaxSourceLine ? MaxSourceLine : length;
        std::memcpy(reader->buffer, start, taken);
        // The line end goes with the line unless the line was cut.
        reader->pendingStart += taken + (taken == length && end ? 1 : 0);
        while (taken > 0 && reader->buffer[taken - 1] == '\r')
            --taken;
        reader->buffer[taken] = '\0';
        ++reader->lineNumber;
        return true;
    }
}

bool ReadNextFileLine(SourceReader* reader) {
    if (reader->finished || !reader->file)
        return false;
    bool inSection = reader->returnedLine || !reader->sectionStart;
    for (;;) {
        if (!ReadPhysicalLine(reader)) {
            reader->finished = true;
            return false;
        }
        if (reader->lineNumber == 1 && reader->buffer[0] == '#' && reader->buffer[1] == '!')
            continue; // the interpreter line of an executable script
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

    if (!parent && IsStandardInputName(name)) {
        // No directory of its own: includes are searched as for code.
        reader->file = stdin;
        reader->ownsFile = false;
        reader->ownedFileName = name;
        reader->fileName = reader->ownedFileName.c_str();
        return reader;
    }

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
    char* next = reader->cursor + std::strlen(reader->cursor) + 1;
    if (next >= reader->textEnd)
        return false;
    reader->cursor = next;
    return true;
}

void CloseSourceReader(SourceReader* reader) {
    if (reader->file && reader->ownsFile)
        std::fclose(reader->file);
    FreeMemory(reader->buffer);
    if (--reader->shared->readers == 0)
        delete reader->shared;
    delete reader;
}
