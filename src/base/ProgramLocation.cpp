/*
 * Splits the program's path into directory and file name and keeps both until they are released.
 */
#include "base/ProgramLocation.h"

#include "base/Memory.h"
#include "platform/Paths.h"

namespace {
std::string directory;
std::string fileName;
} // namespace

bool SetProgramLocation(const char* programPath) {
    // Comes before the path check, so the handlers are installed even when this returns false.
    InstallOutOfMemoryHandler();
    if (!programPath || !*programPath)
        return false;
    std::string path = programPath;
    size_t split = path.size();
    // With '/' as separator, "/opt/vok" splits into "/opt/" and "vok".
    while (split > 0 && !EndsDirectoryPart(path[split - 1]))
        --split;
    directory = path.substr(0, split);
    fileName = path.substr(split);
    return true;
}

void ReleaseProgramLocation() {
    directory.clear();
    directory.shrink_to_fit();
    fileName.clear();
    fileName.shrink_to_fit();
}

const std::string& ProgramDirectory() { return directory; }
const std::string& ProgramFileName() { return fileName; }
std::string ProgramPath() { return directory + fileName; }
