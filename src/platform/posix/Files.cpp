/*
 * Opens files after translating console and null device names, and puts redirected standard
 * streams back using descriptors duplicated at start-up. ReopenOnConsole opens the terminal by
 * name only when no duplicate exists, and only then uses its mode.
 */
#include "platform/Files.h"

#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

namespace {

// The standard descriptors as the program was started, kept for putting the
// standard streams back after a script redirected them.
struct StartDescriptors {
    int fds[3];
    StartDescriptors() {
        // dup gives -1 for a descriptor that was closed at start-up; ReopenOnConsole tests for
        // that.
        for (int i = 0; i < 3; ++i)
            fds[i] = dup(i);
    }
};
const StartDescriptors startDescriptors;

const char* NativeName(const char* name) {
    if (strcasecmp(name, "CON") == 0 || strcasecmp(name, "CON:") == 0)
        return "/dev/tty";
    if (strcasecmp(name, "NUL") == 0)
        return "/dev/null";
    return name;
}

} // namespace

FILE* OpenNamedFile(const char* name, const char* mode) { return fopen(NativeName(name), mode); }

FILE* ReopenNamedFile(const char* name, const char* mode, FILE* stream) {
    return freopen(NativeName(name), mode, stream);
}

bool ReopenOnConsole(int which, const char* mode, FILE* stream) {
    int original = startDescriptors.fds[which];
    if (original < 0)
        return ReopenNamedFile("CON", mode, stream) != nullptr;
    // Buffered output must reach the old file before dup2 replaces the descriptor under the
    // stream.
    fflush(stream);
    if (dup2(original, fileno(stream)) < 0)
        return false;
    // Drops an end-of-file or error state left from the old file.
    clearerr(stream);
    return true;
}

bool TruncateFile(FILE* stream, long size) {
    // Pending writes go out first, or they could land after the cut.
    fflush(stream);
    return ftruncate(fileno(stream), size) == 0;
}

std::string TemporaryFileName() {
    const char* directory = getenv("TMPDIR");
    std::string pattern = std::string(directory && *directory ? directory : "/tmp") + "/vokXXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return pattern;
    close(fd);
    unlink(pattern.c_str()); // only the name is wanted
    return pattern;
}
