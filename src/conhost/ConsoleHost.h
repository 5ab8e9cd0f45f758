// The console host of OrvanNT: the screen is the console (or terminal) behind
// the standard streams, which are written through the C library and flushed
// after every write so that output and errors interleave as they happen.
// Keys come from the console's input buffer (a terminal in raw mode on
// Linux), a key without a character as 0 and then its scan code.
#pragma once

#include "host/HostScreen.h"

class ConsoleHost final : public HostScreen {
public:
    ConsoleHost();
    ~ConsoleHost() override;

    const char* ProgramName() const override { return "OrvanNT"; }
    const char* HostConstantName() const override { return "_NTCON_"; }

    int VPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args) override;
    size_t HostWrite(InterpContext* cx, const void* data, size_t itemSize, size_t count,
                     FILE* stream) override;
    // Reads of standard input echo what is typed while they wait.
    int HostGetc(InterpContext* cx, FILE* stream) override;
    char* HostGets(InterpContext* cx, char* buffer, int size, FILE* stream) override;
    size_t HostRead(InterpContext* cx, void* data, size_t itemSize, size_t count,
                    FILE* stream) override;

    int32_t ReadKey(InterpContext* cx) override;
    int32_t ReadKeyEcho(InterpContext* cx) override;
    int32_t PeekKey(InterpContext* cx) override;
    bool KeysAreTyped(InterpContext* cx) override;

    void GetScreenSize(InterpContext* cx, int32_t* columns, int32_t* rows) override;
    void ClearScreen(InterpContext* cx) override;
    void GetCursor(InterpContext* cx, int32_t* column, int32_t* row) override;
    void SetCursor(InterpContext* cx, int32_t column, int32_t row) override;
    uintptr_t GetScreenHandle(InterpContext* cx) override;

    bool WaitMilliseconds(InterpContext* cx, uint32_t milliseconds) override;
    void ShowFatalMessage(const char* text) override;
    // What the console adds to the system group.
    void RegisterHostGroups(InterpContext* cx) override;

private:
    // What is left of the last key read: the scan code after its 0, and the
    // key's further repeats.
    int32_t codes_[2] = {0, 0};
    uint8_t codeCount_ = 0;
    uint8_t nextCode_ = 0;
    uint32_t repeatsLeft_ = 0;

    bool TakePendingCode(int32_t* code);
};
