// Finding files along search places: the source search of includes and
// command lines, and the program search of the command runner.
#pragma once

#include <string>
#include <vector>

struct InterpContext;

// Searches `name` in each directory of `directoryList` (entries separated as
// the platform separates PATH) and returns the full path of the first file
// found, or an empty text. A name with an extension is tried only with it
// (and, when `extensions` is not empty, must carry one of them); a name
// without one is tried with each extension in order; an empty extension
// in the list stands for the name as it is, as an executable file. A name
// with a
// directory part is searched in that directory only.
std::string SearchFile(const char* name, const char* directoryList,
                       const std::vector<std::string>& extensions);

// The source search places in order: the current directory, the base
// directory of the compile (if any), the host's saved search path, the
// program's directory, VOKPATH and PATH. Absent places are left out.
std::vector<std::string> SourceSearchPlaces(InterpContext* cx, const std::string* baseDirectory);

// The first hit of SearchFile over the source search places (no extension
// list), or an empty text.
std::string SearchSourceFile(InterpContext* cx, const char* name, const std::string* baseDirectory);
