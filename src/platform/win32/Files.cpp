#include "platform/Files.h"

#include <windows.h>

#include <io.h>

FILE* OpenNamedFile(const char* name, const char* mode) { return fopen(name, mode); }

FILE* ReopenNamedFile(const char* name, const char* mode, FILE* stream) {
    return freopen(name, mode, stream);
}

namespace {

// The standard descriptors as the program was started, kept for putting the
// standard streams back after a script redirected them.
struct StartDescriptors {
    int fds[3];
    StartDescriptors() {
        for (int i = 0; i < 3; ++i)
            fds[i] = _dup(i);
    }
};
const StartDescriptors startDescriptors;

} // namespace

bool ReopenOnConsole(int which, const char* mode, FILE* stream) {
    int original = startDescriptors.fds[which];
    if (original < 0)
        return freopen("CON", mode, stream) != nullptr;
    fflush(stream);
    if (_dup2(original, _fileno(stream)) != 0)
        return false;
    clearerr(stream);
    return true;
}

bool TruncateFile(FILE* stream, long size) {
    fflush(stream);
    return _chsize(_fileno(stream), size) == 0;
}

std::string TemporaryFileName() {
    char directory[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    if (!GetTempPathA(sizeof directory, directory) || !GetTempFileNameA(directory, "vok", 0, name))
        return "vok.tmp";
    DeleteFileA(name); // only the name is wanted
    return name;
}
