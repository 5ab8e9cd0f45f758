/*
 * Gives an empty window list for any argument on this platform.
 */
#include "platform/WindowEnumeration.h"

std::vector<uint32_t> ListWindows(uint32_t) { return {}; }
