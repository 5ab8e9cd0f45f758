// The stream group: files and the standard streams, formatted input and output on them.
#include "lib/GroupTables.h"

constexpr BuiltinEntry StreamBuiltins[] = {
    {nullptr, nullptr, 0, 0},
};
