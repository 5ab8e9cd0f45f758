// The keyboard group: reading keys from the host.
#include "lib/GroupTables.h"

constexpr BuiltinEntry KeyboardBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
