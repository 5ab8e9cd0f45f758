// The diagnostics group: assert and the errno behind the errno definition.
#include "lib/GroupTables.h"

constexpr BuiltinEntry DiagnosticBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
