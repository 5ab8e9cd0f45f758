// The system group: calls into dynamic link libraries and the system's own services.
#include "lib/DynamicLink.h"
#include "lib/GroupTables.h"

constexpr BuiltinEntry SystemBuiltins[] = {
    {"DynamicLink", BuiltinDynamicLink, 3, NoUpperBound},
    {nullptr, nullptr, 0, 0},
};
