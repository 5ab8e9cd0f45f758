/*
 * Splits, resolves and searches for file paths, and hands the results to scripts as structures,
 * strings or arrays of structures. Each builtin checks its arguments first and returns at once
 * when one is refused. The path rule and the directory search work on plain C++ strings and
 * vectors, with no interpreter context, so other C++ code can call them directly. A search runs
 * depth first and appends every level's matches to one vector, which is turned into script values
 * only when it is complete.
 */
#include "lib/FileNameBuiltins.h"

#include "core/api/Builtin.h"
#include "core/eval/Value.h"
#include "core/frontend/CommandLine.h"
#include "platform/DirectoryList.h"
#include "platform/Paths.h"

#include <cstring>
#include <ctime>

namespace {

// Lengths are tested with >=, so the longest path accepted has 259 characters.
constexpr size_t PathLimit = 260;
// Read-only, hidden, system, subdirectory and archive.
constexpr uint32_t SelectableAttributes = 55;
// Read-only (1), subdirectory (16) and archive (32); hidden and system are left out.
constexpr uint32_t DefaultInclude = 49;

// The length is passed along because a directory or name part is a slice of a longer path, with no
// zero byte at its end.
bool SetStringMember(InterpContext* cx, Value* structure, const char* name, const char* text,
                     size_t length) {
    return AssignString(FindMember(structure, name, true, TypeUndefined, 0), cx, text, length);
}

void SetIntegerMember(Value* structure, const char* name, int32_t number) {
    WriteScalar(FindMember(structure, name, true, TypeInteger, 0), &number, TypeInteger);
}

// A root that keeps its separator: "\" or "X:\" on Windows, "/" on Linux.
bool IsRoot(const std::string& path) {
    char separator = PathSeparator();
    if (path.size() == 1 && path[0] == separator)
        return true;
    // A colon ends a directory part only where drive letters exist, so this call doubles as the
    // test for Windows paths.
    return EndsDirectoryPart(':') && path.size() == 3 && path[1] == ':' && path[2] == separator;
}

// The packed local date and time as a calendar time.
int32_t CalendarTime(uint16_t date, uint16_t dayTime) {
    // Date 0x586F with time 0x6DAF gives year 44 + 80 = 124, month 3 - 1 = 2, day 15, and
    // 13:45:30, the seconds being stored halved as 15. The -1 in tm_isdst lets mktime work out
    // whether daylight saving time applied.
    struct tm broken {};
    broken.tm_sec = 2 * (dayTime & 0x1F);
    broken.tm_min = (dayTime >> 5) & 0x3F;
    broken.tm_hour = dayTime >> 11;
    broken.tm_mday = date & 0x1F;
    broken.tm_mon = ((date >> 5) & 0x0F) - 1;
    broken.tm_year = (date >> 9) + 80;
    broken.tm_isdst = -1;
    return static_cast<int32_t>(std::mktime(&broken));
}

// Read-only, archive and plain entries pass whatever the mask. With the default 49, attributes 2
// (hidden alone) fail, but 34 (hidden and archive) pass through the archive bit.
bool IsCandidate(uint32_t attributes, uint32_t searchMask) {
    return (attributes & searchMask) || (attributes & (AttributeReadOnly | AttributeArchive)) ||
           !(attributes & SelectableAttributes);
}

bool IsDotEntry(const std::string& name) { return name == "." || name.rfind("..", 0) == 0; }

void Search(const std::string& searchPath, bool recurse, uint32_t include, uint32_t required,
            std::vector<FoundFile>* found) {
    // Required bits join the mask so that an entry having them is not refused as a candidate;
    // after that it must have all of them, not just one.
    uint32_t searchMask = (include | required) & SelectableAttributes;
    uint32_t requiredSet = required & SelectableAttributes;
    FileSpec parts = SplitFileSpec(searchPath.c_str());
    std::string directory(parts.directory, parts.directoryLength);
    for (const DirectoryEntry& entry : ListDirectory(searchPath)) {
        uint32_t attributes = entry.attributes;
        if (!IsCandidate(attributes, searchMask) || (attributes & requiredSet) != requiredSet)
            continue;
        if ((attributes & AttributeDirectory) && IsDotEntry(entry.name))
            continue;
        found->push_back({directory + entry.name, attributes & 0xFF, entry.size,
                          CalendarTime(entry.dosDate, entry.dosTime)});
    }
    if (!recurse)
        return;
    // The search path of a subdirectory grows with the names: no
    // buffer to overflow or to cut it short.
    std::string pattern(parts.name, parts.nameLength + parts.extensionLength);
    // A second listing, since a subdirectory must be entered even when its own name does not match
    // the pattern or its attributes fail the masks.
    for (const DirectoryEntry& entry : ListDirectory(directory + "*.*")) {
        // Entering "." or ".." would make the recursion go round in the same directories.
        if (!(entry.attributes & AttributeDirectory) || entry.name == "." || entry.name == "..")
            continue;
        // With directory "src\", entry "lib" and pattern "*.h", the next level searches
        // "src\lib\*.h".
        Search(directory + entry.name + PathSeparator() + pattern, true, include, required, found);
    }
}

} // namespace

bool FullPathOf(const std::string& path, std::string* full) {
    char separator = PathSeparator();
    std::string copy = path;
    // An empty path stands for the current directory, and "C:" becomes "C:.", the current
    // directory on that drive.
    if (copy.empty() || (EndsDirectoryPart(':') && copy.size() == 2 && copy[1] == ':'))
        copy += ".";
    bool trailing = false;
    // The separator is taken off for resolving and remembered. A root keeps it, as "C:\" without
    // it would mean the drive's current directory.
    if (copy.back() == separator && !IsRoot(copy)) {
        copy.pop_back();
        trailing = true;
    }
    if (copy.size() >= PathLimit)
        return false;
    std::string resolved;
    if (!ResolveFullPath(copy, &resolved) || resolved.size() >= PathLimit)
        return false;
    // The length test spares "C:\", whose separator is part of the root.
    if (resolved.back() == separator && resolved.size() > 3)
        resolved.pop_back();
    if (trailing && !IsRoot(resolved))
        resolved += separator;
    *full = resolved;
    return true;
}

std::vector<FoundFile> FindFiles(const std::string& searchPath, bool recurse, uint32_t include,
                                 uint32_t required) {
    std::vector<FoundFile> found;
    Search(searchPath, recurse, include, required, &found);
    return found;
}

int BuiltinSplitFileName(InterpContext* cx) {
    const char* path = StringArg(cx, 0);
    if (!path)
        return 0;
    FileSpec parts = SplitFileSpec(path);
    // The structure stays with its holder until Release, so a failed member leaves the call
    // without a result.
    HeldValue result(NewValue(TypeStructure, 0));
    if (!SetStringMember(cx, result.get(), "dir", parts.directory, parts.directoryLength) ||
        !SetStringMember(cx, result.get(), "name", parts.name, parts.nameLength) ||
        !SetStringMember(cx, result.get(), "ext", parts.extension, parts.extensionLength))
        return 0;
    ReturnValue(cx, result.Release(), ResultKind::New);
    return 0;
}

int BuiltinFullPath(InterpContext* cx) {
    const char* path = StringArg(cx, 0);
    if (!path)
        return 0;
    std::string full;
    // A path that is too long or cannot be resolved gives the script 0.
    if (std::strlen(path) >= PathLimit || !FullPathOf(path, &full)) {
        ReturnInt(cx, 0);
        return 0;
    }
    HeldValue result(NewValue(TypeUndefined, 0));
    if (AssignString(result.get(), cx, full.c_str(), full.size()))
        ReturnValue(cx, result.Release(), ResultKind::New);
    return 0;
}

int BuiltinDirectory(InterpContext* cx) {
    uint32_t count = ArgCount(cx);
    std::string searchPath;
    bool recurse = false;
    // Arguments 2 and 3 overwrite the include and required masks in that order. There are just two
    // places, so the builtin's table row must allow at most four arguments.
    int32_t masks[2] = {DefaultInclude, 0};
    if (count >= 1) {
        const char* given = StringArg(cx, 0);
        if (!given)
            return 0;
        searchPath = given;
    }
    if (count >= 2 && !ArgTruth(cx, 1, &recurse))
        return 0;
    for (uint32_t i = 2; i < count; ++i) {
        Value* mask = CheckedArg(cx, i, ArgCheck::Whole);
        if (!mask)
            return 0;
        masks[i - 2] = ScalarAsInteger(mask);
    }
    std::vector<FoundFile> found = FindFiles(searchPath, recurse, static_cast<uint32_t>(masks[0]),
                                             static_cast<uint32_t>(masks[1]));
    // No match gives the number 0, not an empty array, so a script can test the result directly.
    if (found.empty()) {
        ReturnInt(cx, 0);
        return 0;
    }
    HeldValue result(NewValue(TypeStructure, 1));
    for (size_t i = 0; i < found.size(); ++i) {
        HeldValue element(ElementOf(result.get(), static_cast<int32_t>(i), true));
        const FoundFile& file = found[i];
        if (!SetStringMember(cx, element.get(), "name", file.name.c_str(), file.name.size()))
            return 0;
        SetIntegerMember(element.get(), "attrib", static_cast<int32_t>(file.attributes));
        SetIntegerMember(element.get(), "size", static_cast<int32_t>(file.size));
        // The search carries only the last write time, so all three time members receive it.
        SetIntegerMember(element.get(), "Access", file.time);
        SetIntegerMember(element.get(), "Write", file.time);
        SetIntegerMember(element.get(), "Create", file.time);
    }
    ReturnValue(cx, result.Release(), ResultKind::New);
    return 0;
}
