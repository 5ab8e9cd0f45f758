// What the host adds to the builtin library. Each program links exactly one
// definition of these (src/conhost for OrvanNT, src/winhost for OrvanWNT; the
// unit tests link their own), so nothing here switches on the host.
#pragma once

#include <cstdint>

struct InterpContext;

// The last registration step: OrvanWNT defines CDECL and PASCAL once more and
// registers the window group; the console host registers nothing.
void RegisterHostGroups(InterpContext* cx);

// The most arguments ScreenSize accepts: the text window can be resized
// (3), the console cannot (0).
extern const uint8_t ScreenSizeMaximum;
