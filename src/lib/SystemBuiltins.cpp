// The system group: calls into dynamic link libraries and the system's own services.
#include "lib/GroupTables.h"

constexpr BuiltinEntry SystemBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
