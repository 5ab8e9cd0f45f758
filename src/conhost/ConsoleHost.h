// The console host of OrvanNT: the screen is the console (or terminal) behind
// the standard streams, which are written through the C library and flushed
// after every write so that output and errors interleave as they happen.
#pragma once

#include "driver/HostScreen.h"

class ConsoleHost final : public HostScreen {
public:
    const char* ProgramName() const override { return "OrvanNT"; }
    const char* HostConstantName() const override { return "_NTCON_"; }
    int VPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args) override;
    void ShowFatalMessage(const char* text) override;
};

// Waits for one key press when the program has a console to read from.
void WaitForKeyPress();
