/*
 * Looks up files and works out paths with POSIX calls, finding a file even when the case of its
 * name differs. ExistingExecutable filters what ExistingFile finds, and FullPath wraps
 * ResolveFullPath, which edits text and asks the system only for the current directory. A failed
 * lookup gives an empty string; a failed resolution gives false, or from FullPath the path
 * unchanged.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

char PathSeparator() { return '/'; }
bool EndsDirectoryPart(char c) { return c == '/'; }
char SearchListSeparator() { return ':'; }

std::string ExistingFile(const std::string& path) {
    // The exact spelling wins over any other. Only the last component is matched without case:
    // "Sub/NOTE" finds "Sub/note" but not "sub/note".
    if (IsRegularFile(path))
        return path;
    size_t slash = path.rfind('/');
    // The slash stays on the directory, so that "/NOTE" searches "/" and the candidate is built by
    // plain joining.
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return {};
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0)
            continue;
        std::string candidate =
            slash == std::string::npos ? std::string(entry->d_name) : directory + entry->d_name;
        // A directory whose name matches does not end the search, since a regular file may follow.
        if (IsRegularFile(candidate)) {
            found = candidate;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string ExistingExecutable(const std::string& path) {
    std::string found = ExistingFile(path);
    if (found.empty() || access(found.c_str(), X_OK) != 0)
        return {};
    return found;
}

const std::vector<std::string>& ProgramExtensions() {
    static const std::vector<std::string> extensions{"VOK", "", "COM", "EXE", "CMD", "BAT"};
    return extensions;
}

std::string WindowsDirectory() { return {}; }

std::string FullPath(const std::string& path) {
    std::string full;
    return ResolveFullPath(path, &full) ? full : path;
}

bool ResolveFullPath(const std::string& path, std::string* full) {
    std::string absolute = path;
    if (path.empty() || path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return false;
        absolute = std::string(cwd) + "/" + path;
    }
    // Resolve "." and ".." lexically, as the Windows full-path function does.
    std::vector<std::string> parts;
    // Skips the leading slash; each round then takes the text up to the next one.
    size_t start = 1;
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            // At the root there is nothing to drop, so "/../a" gives "/a", while "/a/./b/../c"
            // gives "/a/c".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    *full = result.empty() ? "/" : result;
    return true;
}

bool SamePath(const std::string& a, const std::string& b) { return a == b; }

bool ExecutablePath(std::string* path) {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return false;
    // readlink writes no terminating zero, so the length must be passed.
    path->assign(buffer, static_cast<size_t>(length));
    return true;
}
