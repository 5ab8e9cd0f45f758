// The host of the fuzz targets: keeps what scripts write (and drops it),
// gives no keys and no standard input, and ends a run after a budget of
// statements, so that a mutated loop cannot stall a campaign.
#pragma once

#include "base/HostRequests.h"
#include "core/eval/InterpContext.h"
#include "host/HostScreen.h"
#include "lib/Groups.h"

#include "base/Text.h"

#include <string>

class FuzzHost final : public HostScreen {
public:
    explicit FuzzHost(long statementBudget = 20000) : budget_(statementBudget) {
        PollEachStatement();
    }

    const char* ProgramName() const override { return "OrvanNT"; }
    const char* HostConstantName() const override { return "_NTCON_"; }

    int VPrintf(InterpContext*, FILE*, const char* format, va_list args) override {
        char buffer[512];
        int length = vsnprintf(buffer, sizeof buffer, format, args);
        written_ += length > 0 ? length : 0;
        return length;
    }
    int HostGetc(InterpContext*, FILE* stream) override {
        return Console(stream) ? -1 : fgetc(stream);
    }
    int HostUngetc(InterpContext*, int character, FILE* stream) override {
        return Console(stream) ? -1 : ungetc(character, stream);
    }
    char* HostGets(InterpContext*, char* buffer, int size, FILE* stream) override {
        return Console(stream) ? nullptr : fgets(buffer, size, stream);
    }
    size_t HostRead(InterpContext*, void* data, size_t itemSize, size_t count,
                    FILE* stream) override {
        return Console(stream) ? 0 : fread(data, itemSize, count, stream);
    }
    size_t HostWrite(InterpContext*, const void* data, size_t itemSize, size_t count,
                     FILE* stream) override {
        if (Console(stream))
            return count;
        return fwrite(data, itemSize, count, stream);
    }
    void ShowFatalMessage(const char* text) override { fputs(text, stderr); }

    // Counts statements; past the budget every check asks for a break, which
    // ends the run, its exit functions and any run around it.
    void PollHost(InterpContext*) override {
        if (++statements_ > budget_)
            RequestBreak();
    }

    // Starts a new input: a fresh budget and no request left from the last.
    void Reset() {
        statements_ = 0;
        written_ = 0;
        ClearBreakRequest();
        ClearQuitRequest();
    }

    // Builtins that reach the system outside the process or write files
    // where a campaign could not clean them up: left out of a fuzz run.
    static bool Harmless(const char* name) {
        static const char* const refused[] = {
            "system",  "spawn",  "spawnl", "spawnv", "DynamicLink", "peek",  "poke",  "fopen",
            "freopen", "remove", "rename", "ESet",   "chdir",       "mkdir", "rmdir", "putenv"};
        for (const char* refusedName : refused)
            if (EqualFolded(refusedName, name))
                return false;
        // Everything of the spawn and directory families.
        return !EqualFoldedPrefix(name, "spawn", 5);
    }

private:
    static bool Console(FILE* stream) {
        return stream == stdin || stream == stdout || stream == stderr;
    }

    long budget_;
    long statements_ = 0;
    size_t written_ = 0;
};
