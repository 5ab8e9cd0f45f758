// The builtins of directories and file names: SplitFileName, FullPath and
// Directory. Their rows are in the data group's table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct InterpContext;

int BuiltinSplitFileName(InterpContext* cx);
int BuiltinFullPath(InterpContext* cx);
int BuiltinDirectory(InterpContext* cx);

// FullPath's rule on its own: the full path, or false when the path has 260
// or more characters or cannot be resolved.
bool FullPathOf(const std::string& path, std::string* full);

// One file Directory found.
struct FoundFile {
    std::string name; // the search path's directory part and the name
    uint32_t attributes;
    uint32_t size;
    int32_t time; // calendar time of the last write, two-second resolution
};

// Directory's search on its own: the files matching `searchPath` with
// the include and required attribute masks, through all subdirectories when
// `recurse` is set, a directory's own entries before its subdirectories'.
std::vector<FoundFile> FindFiles(const std::string& searchPath, bool recurse, uint32_t include,
                                 uint32_t required);
