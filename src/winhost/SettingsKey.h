// The registry key of the text window's saved settings,
// SOFTWARE\Halvek\OrvanWNT under the local machine. Failures are silent:
// nothing is written, or a read counts as absent.
#pragma once

#include <windows.h>

// The key opened for reading (never created), or created for writing; null
// if it cannot be had.
HKEY OpenSettingsKey(bool create);
// Sets the string value [name] to [text], or deletes it when [text] is null.
void WriteSetting(const char* name, const char* text);
// Reads the string value [name]; false when it is absent, not a string or
// does not fit in [size] bytes with its terminating zero.
bool ReadSetting(const char* name, char* buffer, DWORD size);
