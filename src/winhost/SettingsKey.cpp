/*
 * Stores and fetches text settings in one registry key under the local machine. Each read or write
 * opens the key through OpenSettingsKey and closes it again, so no handle is kept between calls.
 */
#include "winhost/SettingsKey.h"

#include <cstdio>
#include <cstring>

HKEY OpenSettingsKey(bool create) {
    char path[64];
    snprintf(path, sizeof path, "SOFTWARE\\%s\\%s", "Halvek", "OrvanWNT");
    HKEY key = nullptr;
    LONG status;
    if (create)
        status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
    else
        status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

void WriteSetting(const char* name, const char* text) {
    HKEY key = OpenSettingsKey(true);
    if (!key)
        return;
    // An empty text is still stored, as one zero byte; only null deletes the value.
    if (text)
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(strlen(text) + 1));
    else
        RegDeleteValueA(key, name);
    RegCloseKey(key);
}

bool ReadSetting(const char* name, char* buffer, DWORD size) {
    HKEY key = OpenSettingsKey(false);
    if (!key)
        return false;
    DWORD type = 0;
    // Goes in as the buffer's capacity and comes back as the number of bytes stored.
    DWORD length = size;
    LONG status =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &length);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ || length == 0)
        return false;
    // A stored text need not carry its terminating zero.
    if (buffer[length - 1] != 0) {
        // With size 8, seven unterminated bytes leave index 7 for the zero; eight leave no room.
        if (length == size)
            return false;
        buffer[length] = 0;
    }
    return true;
}
