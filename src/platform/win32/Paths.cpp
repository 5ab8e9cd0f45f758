/*
 * Answers path questions through the Windows API, leaving case and relative parts to the system.
 * Calls that fill a fixed buffer count as failed when the result does not fit, so no shortened
 * path is returned.
 */
#include "platform/Paths.h"

#include <windows.h>

char PathSeparator() { return '\\'; }
// The colon counts too, so in "C:name" the directory part is "C:".
bool EndsDirectoryPart(char c) { return c == '\\' || c == ':'; }
char SearchListSeparator() { return ';'; }

std::string ExistingFile(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return path;
}

std::string ExistingExecutable(const std::string& path) { return ExistingFile(path); }

const std::vector<std::string>& ProgramExtensions() {
    static const std::vector<std::string> extensions{"VOK", "COM", "EXE", "CMD", "BAT"};
    return extensions;
}

std::string WindowsDirectory() {
    char buffer[400];
    UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
    // When the buffer is too small the function returns the size it needs, so a length at or above
    // the buffer's size means no usable text.
    if (length == 0 || length >= sizeof buffer)
        return {};
    return std::string(buffer, length);
}

bool ResolveFullPath(const std::string& path, std::string* full) {
    char buffer[MAX_PATH + 1];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    if (length == 0 || length >= sizeof buffer)
        return false;
    full->assign(buffer, length);
    return true;
}

std::string FullPath(const std::string& path) {
    std::string full;
    return ResolveFullPath(path, &full) ? full : path;
}

bool SamePath(const std::string& a, const std::string& b) {
    // Ignores case but compares only the text: a relative and a full path to one file differ
    // unless both are resolved first.
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

bool ExecutablePath(std::string* path) {
    char buffer[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A path that was cut short is reported with the buffer's full size.
    if (length == 0 || length >= sizeof buffer)
        return false;
    path->assign(buffer, length);
    return true;
}
