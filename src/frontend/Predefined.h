// The definitions every run sees: the host's constant and the language's
// predefined constants, made in the top context's table.
#pragma once

struct DefineTable;

void DefinePredefinedConstants(DefineTable* table, const char* hostConstantName);

// The build label shown in the banner and as VERSION_STRING.
extern const char BuildLabel[];
