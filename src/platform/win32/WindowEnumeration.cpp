#include "platform/WindowEnumeration.h"

#include <windows.h>

// The enumeration callback, under the name the system's documentation of
// WindowList gives it.
BOOL CALLBACK EnumFunc(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<uint32_t>*>(list)->push_back(
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
    return TRUE;
}

std::vector<uint32_t> ListWindows(uint32_t parent) {
    std::vector<uint32_t> windows;
    auto list = reinterpret_cast<LPARAM>(&windows);
    if (parent)
        EnumChildWindows(reinterpret_cast<HWND>(uintptr_t(parent)), EnumFunc, list);
    else
        EnumWindows(EnumFunc, list);
    return windows;
}
