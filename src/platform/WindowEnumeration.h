// The windows of the desktop, for WindowList: the handles of the top-level
// windows, or of one window's children, in the order the system gives them.
#pragma once

#include <cstdint>
#include <vector>

// `parent` 0 lists the top-level windows. Linux: a terminal program sees no
// windows, so the list is always empty.
std::vector<uint32_t> ListWindows(uint32_t parent);
