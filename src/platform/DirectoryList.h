// Listing the entries of a directory that match a wildcard pattern, with
// their attributes, as the Directory builtin reports them.
//
// Windows lists with FindFirstFileA and FindNextFileA, in the order the file
// system gives. Linux reads the directory with opendir and matches each name
// against the pattern: "*" any run of characters, "?" one character, other
// characters without regard to letter case, and "*.*" every name. The names
// come sorted there, as readdir has no order of its own. Attributes map as
// directory to SUBDIR, no write permission for the owner to RDONLY, a name
// starting with "." to HIDDEN, and anything not a directory to ARCHIVE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Attribute bits, as the FATTR_ constants name them.
constexpr uint32_t AttributeReadOnly = 1;
constexpr uint32_t AttributeHidden = 2;
constexpr uint32_t AttributeSystem = 4;
constexpr uint32_t AttributeDirectory = 16;
constexpr uint32_t AttributeArchive = 32;

struct DirectoryEntry {
    std::string name; // without the directory
    uint32_t attributes;
    uint32_t size;    // the low 32 bits
    uint16_t dosDate; // last write in local time: day, month, years since 1980
    uint16_t dosTime; // hours, minutes, seconds / 2
};

// The entries matching `searchPath` (a directory part, with its final
// separator, followed by the pattern). Empty when none match or the
// directory cannot be read.
std::vector<DirectoryEntry> ListDirectory(const std::string& searchPath);

// Whether `name` matches `pattern` by the Linux rule above (Linux only; the
// system matches on Windows).
bool MatchesPattern(const char* pattern, const char* name);
