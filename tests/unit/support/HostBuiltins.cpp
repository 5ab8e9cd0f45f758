// The unit tests run as OrvanNT does: no host groups of their own.
#include "lib/HostBuiltins.h"

const uint8_t ScreenSizeMaximum = 0;

void RegisterHostGroups(InterpContext* cx) {}
