// A host screen for in-process tests: records everything written to each
// standard stream instead of showing it, and plays a queue of keys to
// ReadKey and PeekKey.
#pragma once

#include "host/HostScreen.h"

#include <deque>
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

    // The next queued key; NoMoreKeys once the queue is empty.
    int32_t ReadKey(InterpContext*) override {
        if (keys.empty())
            return NoMoreKeys;
        int32_t key = keys.front();
        keys.pop_front();
        return key;
    }

    int32_t PeekKey(InterpContext*) override { return keys.empty() ? 0 : keys.front(); }

    // Records the wait instead of waiting.
    bool WaitMilliseconds(InterpContext*, uint32_t milliseconds) override {
        waited += milliseconds;
        return true;
    }

    void ShowFatalMessage(const char* text) override { errors += text; }

    std::string output;
    std::string errors;
    std::deque<int32_t> keys;
    uint64_t waited = 0;
};
