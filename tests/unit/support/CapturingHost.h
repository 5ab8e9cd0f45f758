// A host screen for in-process tests: records everything written to each
// standard stream instead of showing it.
#pragma once

#include "driver/HostScreen.h"

#include <string>

class CapturingHost final : public HostScreen {
public:
    const char* ProgramName() const override { return "OrvanNT"; }
    const char* HostConstantName() const override { return "_NTCON_"; }

    int VPrintf(InterpContext*, FILE* stream, const char* format, va_list args) override {
        char buffer[4096];
        int length = vsnprintf(buffer, sizeof buffer, format, args);
        (stream == stderr ? errors : output) += buffer;
        return length;
    }

    void ShowFatalMessage(const char* text) override { errors += text; }

    std::string output;
    std::string errors;
};
