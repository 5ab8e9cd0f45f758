// The definition of the host's constant, made first in the top context's
// table (the builtin groups define the language's constants after it), and
// the version that the banner and the version constants show.
#pragma once

#include <cstdint>

struct DefineTable;

void DefinePredefinedConstants(DefineTable* table, const char* hostConstantName);

// The build label shown in the banner and as VERSION_STRING.
extern const char BuildLabel[];

// The version is the project's, set once in the top CMakeLists.txt.
constexpr int32_t VersionMajor = ORVAN_VERSION_MAJOR;
constexpr int32_t VersionMinor = ORVAN_VERSION_MINOR;
