#include "platform/Files.h"

#include <windows.h>

#include <io.h>

FILE* OpenNamedFile(const char* name, const char* mode) { return fopen(name, mode); }

FILE* ReopenNamedFile(const char* name, const char* mode, FILE* stream) {
    return freopen(name, mode, stream);
}

bool ReopenOnConsole(int, const char* mode, FILE* stream) {
    return freopen("CON", mode, stream) != nullptr;
}

bool TruncateFile(FILE* stream, long size) {
    fflush(stream);
    return _chsize(_fileno(stream), size) == 0;
}

std::string TemporaryFileName() {
    char directory[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    if (!GetTempPathA(sizeof directory, directory) ||
        !GetTempFileNameA(directory, "vok", 0, name))
        return "vok.tmp";
    DeleteFileA(name); // only the name is wanted
    return name;
}
