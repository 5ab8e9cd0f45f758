// The host of OrvanWNT. Until the text window exists, output to the standard
// streams goes where the C library sends it and each write to the error
// stream is shown as a message box, as the window host shows errors.
#pragma once

#include "host/HostScreen.h"

class WindowHost final : public HostScreen {
public:
    const char* ProgramName() const override { return "OrvanWNT"; }
    const char* HostConstantName() const override { return "_NTWIN_"; }
    bool CountsWrites() const override { return true; }
    int VPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args) override;
    void ReportError(InterpContext* cx, FILE* stream, const char* message,
                     const char* position) override;
    void ShowFatalMessage(const char* text) override;
    bool WaitMilliseconds(InterpContext* cx, uint32_t milliseconds) override;
    // The text window can be resized, so ScreenSize also takes the new size
    // and the scrollback.
    bool CanResizeScreen() const override { return true; }
    bool SearchesWindowsDirectory() const override { return true; }
    bool KeysAreVirtualKeys() const override { return true; }
    void RegisterHostGroups(InterpContext* cx) override;
};
