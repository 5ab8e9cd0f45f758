/*
 * Lists what matches a search pattern, with write times converted to local time in DOS format. A
 * search that fails or matches nothing gives an empty list.
 */
#include "platform/DirectoryList.h"

#include <windows.h>

std::vector<DirectoryEntry> ListDirectory(const std::string& searchPath) {
    std::vector<DirectoryEntry> entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(searchPath.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    // FindFirstFileA has already filled in the first entry, so it is stored before the next is
    // fetched.
    do {
        DirectoryEntry entry;
        entry.name = found.cFileName;
        entry.attributes = found.dwFileAttributes;
        entry.size = found.nFileSizeLow;
        FILETIME local;
        WORD date = 0, time = 0;
        if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local))
            FileTimeToDosDateTime(&local, &date, &time);
        entry.dosDate = date;
        entry.dosTime = time;
        entries.push_back(std::move(entry));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}
