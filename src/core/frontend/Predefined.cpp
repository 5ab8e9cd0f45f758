/*
 * Holds the build label, whose text the build supplies as a macro, and adds the host's constant,
 * defined as "1", to a given table.
 */
#include "core/frontend/Predefined.h"

#include "core/frontend/DefineTable.h"

#include <cstring>

const char BuildLabel[] = ORVAN_BUILD_LABEL;

namespace {

void Define(DefineTable* table, const char* name, const char* text) {
    AddDefinition(table, name, std::strlen(name), text, std::strlen(text));
}

} // namespace

void DefinePredefinedConstants(DefineTable* table, const char* hostConstantName) {
    Define(table, hostConstantName, "1");
}
