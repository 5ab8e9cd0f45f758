/*
 * Runs one "#" directive from the reader on top of the stack. RunDirective cuts out the
 * directive's name, moves the cursor to its arguments and hands over to the handler found in the
 * Directives table. DefineDirective consumes text on the current line and leaves the same reader
 * on top, while IncludeDirective parks that reader behind its closing delimiter and puts the
 * opened file above it.
 */
#include "core/frontend/Preprocessor.h"

#include "base/Text.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/frontend/DefineTable.h"
#include "core/frontend/SourceReader.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// "#define NAME text": a line comment ends the text, a block comment closed on
// the line counts as one blank, an unclosed one ends the text and is left for
// the tokenizer to open.
bool DefineDirective(SourceReader** top, InterpContext* cx) {
    SourceReader* reader = *top;
    std::string line;
    char* p = reader->cursor;
    while (*p) {
        if (p[0] == '/' && p[1] == '/')
            break;
        if (p[0] == '/' && p[1] == '*') {
            char* close = std::strstr(p + 2, "*/");
            if (!close)
                break;
            line += ' ';
            p = close + 2;
            continue;
        }
        line += *p++;
    }
    reader->cursor = p;

    size_t start = 0, end = line.size();
    while (start < end && IsBlank(line[start]))
        ++start;
    while (end > start && IsBlank(line[end - 1]))
        --end;
    // With nothing left but blanks and comments, as in "#define // later", no definition is added
    // and the directive still succeeds.
    if (start == end)
        return true;
    size_t nameEnd = start;
    while (nameEnd < end && !IsBlank(line[nameEnd]))
        ++nameEnd;
    size_t textStart = nameEnd;
    while (textStart < end && IsBlank(line[textStart]))
        ++textStart;
    // A name without text is defined as one blank, so "#define DEBUG" passes " " with length 1.
    const char* text = textStart < end ? line.data() + textStart : " ";
    size_t textLength = textStart < end ? end - textStart : 1;
    AddDefinition(cx->defines, line.data() + start, nameEnd - start, text, textLength);
    return true;
}

// "#include <file,extension,prefix,start,end>" (or in quotes).
bool IncludeDirective(SourceReader** top, InterpContext* cx) {
    SourceReader* reader = *top;
    char open = *reader->cursor;
    if (open != '"' && open != '\'' && open != '<')
        return RaiseError(cx, ErrorNumber::IncludeInitialMissing);
    char close = open == '<' ? '>' : open;
    char* closing = std::strchr(reader->cursor + 1, close);
    if (!closing)
        return RaiseError(cx, ErrorNumber::IncludeTerminatorMissing, close);

    std::vector<std::optional<std::string>> fields;
    const char* field = reader->cursor + 1;
    for (;;) {
        const char* comma =
            static_cast<const char*>(std::memchr(field, ',', static_cast<size_t>(closing - field)));
        const char* fieldEnd = comma ? comma : closing;
        // Tested before the field is added, so a fifth comma is already an error, even with
        // nothing behind it.
        if (fields.size() == 5)
            return RaiseError(cx, ErrorNumber::IncludeTooManyArguments);
        if (fieldEnd > field)
            fields.emplace_back(std::string(field, fieldEnd));
        else
            fields.emplace_back(std::nullopt);
        if (!comma)
            break;
        field = comma + 1;
    }
    // Pads the list with absent fields, so that the indexes 1 to 4 below exist even for a plain
    // "<a.inc>".
    fields.resize(5);
    reader->cursor = closing + 1;

    std::string name = fields[0].value_or("");
    if (fields[1] && !fields[1]->empty())
        name += "." + *fields[1];
    SourceReader* included = OpenSourceFile(cx, name.c_str(), reader);
    // A failed open still returns a reader, which must be closed here; *top has not changed yet.
    if (cx->runState == RunState::Error) {
        CloseSourceReader(included);
        return false;
    }
    // The filters must be in place before the first ReadNextLine, which already applies them.
    included->linePrefix = fields[2];
    included->sectionStart = fields[3];
    included->sectionEnd = fields[4];
    // When no line passes, the buffer may still hold the last line the filters refused. The cursor
    // goes to its end so that none of it is tokenized.
    if (!ReadNextLine(included))
        included->cursor = included->buffer + std::strlen(included->buffer);
    *top = included;
    return true;
}

struct Directive {
    const char* name;
    bool (*handler)(SourceReader**, InterpContext*);
};

constexpr Directive Directives[] = {
    {"include", IncludeDirective},
    {"define", DefineDirective},
};

} // namespace

bool RunDirective(SourceReader** top, InterpContext* cx) {
    SourceReader* reader = *top;
    char* hash = reader->cursor;
    char* name = hash + 1;
    char* nameEnd = name;
    // Only a space, a tab or the line's end closes the name, so "#include<a.inc>" is read as one
    // long name and is not recognized.
    while (*nameEnd && *nameEnd != ' ' && *nameEnd != '\t')
        ++nameEnd;
    char* rest = nameEnd;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    size_t nameLength = static_cast<size_t>(nameEnd - name);
    if (nameLength > 0 && *rest) {
        for (const Directive& directive : Directives) {
            if (EqualFoldedLength(name, nameLength, directive.name)) {
                reader->cursor = rest;
                return directive.handler(top, cx);
            }
        }
    }
    // Skips the rest of the line, while the message still gets the text from the "#" on.
    reader->cursor = hash + std::strlen(hash);
    return RaiseError(cx, ErrorNumber::UnrecognizedDirective, hash);
}
