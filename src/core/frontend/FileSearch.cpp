/*
 * Turns a name and a list of directories into the full path of an existing file. SearchFile splits
 * the name, settles which extensions to try and which directories to visit, then tests each
 * directory with each extension, so an earlier directory wins over an earlier extension.
 * SearchSourceFile runs it once per source search place and stops at the first hit. No hit and a
 * refused name both come back as an empty text, and nothing is raised here.
 */
#include "core/frontend/FileSearch.h"

#include "base/ProgramLocation.h"
#include "base/Text.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "core/frontend/CommandLine.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t MaxPathLength = 260;

std::vector<std::string> SplitList(const char* list) {
    std::vector<std::string> entries;
    const char separator = SearchListSeparator();
    const char* start = list;
    for (;;) {
        const char* end = std::strchr(start, separator);
        size_t length = end ? static_cast<size_t>(end - start) : std::strlen(start);
        // Empty entries and entries over the limit are dropped, so with ';' as separator "a;;b"
        // gives "a" and "b", and an empty list gives none.
        if (length > 0 && length <= MaxPathLength)
            entries.emplace_back(start, length);
        if (!end)
            break;
        start = end + 1;
    }
    return entries;
}

std::string JoinPath(const std::string& directory, const std::string& file) {
    if (directory.empty() || EndsDirectoryPart(directory.back()))
        return directory + file;
    return directory + PathSeparator() + file;
}

} // namespace

std::string SearchFile(const char* name, const char* directoryList,
                       const std::vector<std::string>& extensions) {
    if (!name || !*name || !directoryList || std::strpbrk(name, "?*"))
        return {};
    FileSpec spec = SplitFileSpec(name);
    if (spec.nameLength == 0 || spec.nameLength > MaxPathLength)
        return {};
    std::string base(spec.name, spec.nameLength);

    std::vector<std::string> tried;
    if (spec.extensionLength > 0) {
        // The extension's text begins with its dot, which is skipped to match the form of the
        // list: ".inc" of length 4 becomes "inc".
        std::string own(spec.extension + 1, spec.extensionLength - 1);
        if (!extensions.empty()) {
            bool listed = false;
            for (const std::string& extension : extensions)
                listed = listed || EqualFolded(extension.c_str(), own.c_str());
            if (!listed)
                return {};
        }
        tried.push_back(own);
    } else {
        tried = extensions;
    }

    std::vector<std::string> directories;
    // A directory part in the name replaces the whole list.
    if (spec.directoryLength > 0)
        directories.emplace_back(spec.directory, spec.directoryLength);
    else
        directories = SplitList(directoryList);

    for (const std::string& directory : directories) {
        for (const std::string& extension : tried) {
            std::string found = extension.empty()
                                    ? ExistingExecutable(JoinPath(directory, base))
                                    : ExistingFile(JoinPath(directory, base + "." + extension));
            if (!found.empty())
                return FullPath(found);
        }
    }
    return {};
}

std::vector<std::string> SourceSearchPlaces(InterpContext* cx, const std::string* baseDirectory) {
    std::vector<std::string> places{"."};
    if (baseDirectory)
        places.push_back(*baseDirectory);
    if (const char* saved = cx->screen->RegistrySearchPath(cx))
        places.emplace_back(saved);
    places.push_back(ProgramDirectory());
    for (const char* variable : {"VOKPATH", "PATH"}) {
        // The variable goes in undivided as one place; SearchFile splits it later, so a place may
        // stand for many directories.
        if (const char* list = std::getenv(variable))
            places.emplace_back(list);
    }
    return places;
}

std::string SearchSourceFile(InterpContext* cx, const char* name,
                             const std::string* baseDirectory) {
    for (const std::string& place : SourceSearchPlaces(cx, baseDirectory)) {
        std::string found = SearchFile(name, place.c_str(), {});
        if (!found.empty())
            return found;
    }
    return {};
}
