/*
 * Trims, unquotes and splits command-line text, and decides whether the first argument is a file
 * name or code. A split yields owned strings in an owned array, which FreeArguments releases
 * together. The source-file test and the default extension both rest on SplitFileSpec, and both
 * may change the first argument, so they need a vector with at least one string, which a split
 * always gives.
 */
#include "core/frontend/CommandLine.h"

#include "base/Memory.h"
#include "platform/Paths.h"

#include "base/Text.h"
#include <algorithm>
#include <cstring>

const char OperatorCharacters[] = "+-<>&|=!*/%^~?:,{};()[].'\"`#";

namespace {

// strchr also finds the terminator, so without the first test the end of a text would count as an
// operator.
bool IsOperatorCharacter(char c) { return c != '\0' && std::strchr(OperatorCharacters, c); }

} // namespace

void TrimBlanks(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && IsBlank(text[length - 1]))
        --length;
    text[length] = '\0';
    size_t start = 0;
    while (IsBlank(text[start]))
        ++start;
    // The regions overlap, hence memmove; the extra 1 carries the terminator. For "  ab " the
    // length is 4 by now and start is 2, so 3 bytes move.
    if (start > 0)
        std::memmove(text, text + start, length - start + 1);
}

bool StripEnclosingQuotes(char* text) {
    size_t length = std::strlen(text);
    char first = text[0];
    if ((first != '"' && first != '\'' && first != '`') || length < 2 || text[length - 1] != first)
        return false;
    // The opening quote becomes a blank, so one trim removes it along with the blanks inside the
    // quotes.
    text[0] = ' ';
    text[length - 1] = '\0';
    TrimBlanks(text);
    return true;
}

ArgumentVector SplitArguments(const char* text) {
    char* copy = CopyText(text);
    ArgumentVector arguments{0, nullptr};
    char* start = copy;
    for (;;) {
        arguments.strings = static_cast<char**>(
            ReallocateOrDie(arguments.strings, sizeof(char*) * (arguments.count + 1)));
        // Scan one argument, deleting the quotes that group blanks into it.
        char* scan = start;
        // Quotes may open in the middle of an argument: a"b c"d becomes the single argument ab cd.
        while (*scan && *scan != ' ' && *scan != '\t') {
            if (*scan != '"') {
                ++scan;
                continue;
            }
            std::memmove(scan, scan + 1, std::strlen(scan + 1) + 1);
            char* closing = std::strchr(scan, '"');
            // An unclosed quote takes the rest of the text, blanks included.
            if (!closing) {
                scan += std::strlen(scan);
                break;
            }
            std::memmove(closing, closing + 1, std::strlen(closing + 1) + 1);
            scan = closing;
        }
        arguments.strings[arguments.count++] = CopyText(start, static_cast<size_t>(scan - start));
        if (!*scan)
            break;
        while (*scan == ' ' || *scan == '\t')
            ++scan;
        // Trailing blanks end the list here without adding an empty argument.
        if (!*scan)
            break;
        start = scan;
    }
    FreeMemory(copy);
    return arguments;
}

ArgumentVector CopyArguments(const ArgumentVector& arguments) {
    ArgumentVector copy{
        arguments.count,
        static_cast<char**>(AllocateOrDie(sizeof(char*) * size_t(std::max(arguments.count, 1))))};
    for (int i = 0; i < arguments.count; ++i)
        copy.strings[i] = CopyText(arguments.strings[i]);
    return copy;
}

void FreeArguments(ArgumentVector* arguments) {
    for (int i = 0; i < arguments->count; ++i)
        FreeMemory(arguments->strings[i]);
    FreeMemory(arguments->strings);
    arguments->strings = nullptr;
    arguments->count = 0;
}

// The pieces point into path and are not copies, so they last only as long as it does. The first
// dot of the name counts: "a.tar.gz" gives "a" and ".tar.gz", and a name without a dot gets an
// empty extension at the terminator.
FileSpec SplitFileSpec(const char* path) {
    size_t length = std::strlen(path);
    size_t nameStart = length;
    while (nameStart > 0 && !EndsDirectoryPart(path[nameStart - 1]))
        --nameStart;
    const char* dot = std::strchr(path + nameStart, '.');
    size_t extensionStart = dot ? static_cast<size_t>(dot - path) : length;
    return FileSpec{path,
                    nameStart,
                    path + nameStart,
                    extensionStart - nameStart,
                    path + extensionStart,
                    length - extensionStart};
}

void FixDoubledBatchExtension(char* name) {
    size_t length = std::strlen(name);
    if (length >= 8 && EqualFolded(name + length - 8, ".BAT.BAT"))
        name[length - 4] = '\0';
}

bool LooksLikeSourceFile(ArgumentVector* arguments) {
    char* first = arguments->strings[0];
    FixDoubledBatchExtension(first);
    FileSpec spec = SplitFileSpec(first);
    // An extension settles the question alone; the tests below see only names without one.
    if (spec.extensionLength > 0) {
        const char* extension = spec.extension + 1;
        return EqualFolded(extension, "VOK") || EqualFolded(extension, "BAT");
    }
    // The directory separator belongs to file names (on Linux it is "/",
    // which is an operator character too).
    for (const char* c = first; *c; ++c) {
        if (*c != ':' && *c != '.' && *c != PathSeparator() && IsOperatorCharacter(*c))
            return false;
    }
    if (arguments->count == 1)
        return true;
    // With several words the second one decides: "x = 1" is code because of the "=", while "run
    // fast" is a file with an argument.
    const char* second = arguments->strings[1];
    return !(second[0] == '\0' || IsOperatorCharacter(second[0]));
}

const char StandardInputName[] = "-";

bool IsStandardInputName(const char* name) { return std::strcmp(name, StandardInputName) == 0; }

void AddDefaultExtension(ArgumentVector* arguments) {
    char* first = arguments->strings[0];
    if (SplitFileSpec(first).extensionLength > 0 || IsStandardInputName(first))
        return;
    size_t length = std::strlen(first);
    // Five bytes hold ".VOK" and its terminator. The block may move, so the new pointer must go
    // back into the vector.
    char* extended = static_cast<char*>(ReallocateOrDie(first, length + 5));
    std::memcpy(extended + length, ".VOK", 5);
    arguments->strings[0] = extended;
}
