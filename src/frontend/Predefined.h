// The definition of the host's constant, made first in the top context's
// table (the builtin groups define the language's constants after it), and
// the version that the banner and the version constants show.
#pragma once

#include <cstdint>

struct DefineTable;

void DefinePredefinedConstants(DefineTable* table, const char* hostConstantName);

// The build label shown in the banner and as VERSION_STRING.
extern const char BuildLabel[];

constexpr int32_t VersionMajor = 2;
constexpr int32_t VersionMinor = 10;
