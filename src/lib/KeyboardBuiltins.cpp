// The keyboard group: reading keys from the host.
#include "lib/GroupTables.h"
#include "lib/ScreenBuiltins.h"

extern const BuiltinEntry KeyboardBuiltins[] = {
    {"getch", BuiltinGetch, 0, 0},
    {"getche", BuiltinGetche, 0, 0},
    {"kbhit", BuiltinKbhit, 0, 0},
    {nullptr, nullptr, 0, 0},
};
