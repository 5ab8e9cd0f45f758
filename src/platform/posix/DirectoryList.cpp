/*
 * Splits a search path into directory and pattern, reads the directory once, and turns matching
 * names into entries with attributes, size and packed local time. ListDirectory puts each name
 * through MatchesPattern, which settles "*.*" itself and leaves other patterns to the recursive
 * MatchFrom. The entries are sorted before they are returned.
 */
#include "platform/DirectoryList.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

namespace {

bool MatchFrom(const char* pattern, const char* name) {
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            while (*pattern == '*')
                ++pattern;
            if (!*pattern)
                return true;
            // Tries the rest of the pattern at each remaining position: ".c" from "*.c" fails
            // against "a.b.c", ".b.c" and "b.c", then matches ".c".
            for (; *name; ++name) {
                if (MatchFrom(pattern, name))
                    return true;
            }
            return false;
        }
        if (!*name)
            return false;
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                                   std::tolower(static_cast<unsigned char>(*name)))
            return false;
    }
    return !*name;
}

// The packed local date and time of `when`, at two-second resolution;
// times before 1980 are 1980-01-01 00:00.
void PackTime(time_t when, uint16_t* date, uint16_t* dayTime) {
    struct tm local {};
    // tm_year counts from 1900, so 80 is 1980. 2024-03-15 13:45:30 packs as 44<<9 | 3<<5 | 15 =
    // 22639 and 13<<11 | 45<<5 | 15 = 28079.
    if (!localtime_r(&when, &local) || local.tm_year < 80) {
        *date = (1 << 5) | 1;
        *dayTime = 0;
        return;
    }
    *date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                  local.tm_mday);
    *dayTime =
        static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

} // namespace

bool MatchesPattern(const char* pattern, const char* name) {
    // Without this case "*.*" would demand a dot and miss a name such as "Makefile".
    if (std::strcmp(pattern, "*.*") == 0)
        return true;
    return MatchFrom(pattern, name);
}

std::vector<DirectoryEntry> ListDirectory(const std::string& searchPath) {
    std::vector<DirectoryEntry> entries;
    size_t slash = searchPath.rfind('/');
    std::string directory = slash == std::string::npos ? "" : searchPath.substr(0, slash + 1);
    std::string pattern = searchPath.substr(directory.size());
    if (pattern.empty())
        return entries;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return entries;
    while (dirent* found = readdir(dir)) {
        if (!MatchesPattern(pattern.c_str(), found->d_name))
            continue;
        struct stat info;
        if (lstat((directory + found->d_name).c_str(), &info) != 0)
            continue;
        // A link whose target is gone still gets an entry, as lstat has succeeded on the link
        // itself.
        if (S_ISLNK(info.st_mode))
            (void)stat((directory + found->d_name).c_str(), &info); // what the link names
        DirectoryEntry entry;
        entry.name = found->d_name;
        entry.attributes = S_ISDIR(info.st_mode) ? AttributeDirectory : AttributeArchive;
        if (!(info.st_mode & S_IWUSR))
            entry.attributes |= AttributeReadOnly;
        if (found->d_name[0] == '.')
            entry.attributes |= AttributeHidden;
        entry.size = static_cast<uint32_t>(info.st_size);
        PackTime(info.st_mtime, &entry.dosDate, &entry.dosTime);
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    // Compares by byte value, so "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}
