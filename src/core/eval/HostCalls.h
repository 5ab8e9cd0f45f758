// The operations on the host screen of a context, as the interpreter calls
// them: each reaches the host the context's run was started with.
#pragma once

#include "host/HostScreen.h"

// The operations on the host of [cx], as the interpreter calls them.
int HostPrintf(InterpContext* cx, FILE* stream, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int HostVPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args);
int HostGetc(InterpContext* cx, FILE* stream);
int HostUngetc(InterpContext* cx, int character, FILE* stream);
char* HostGets(InterpContext* cx, char* buffer, int size, FILE* stream);
size_t HostRead(InterpContext* cx, void* data, size_t itemSize, size_t count, FILE* stream);
size_t HostWrite(InterpContext* cx, const void* data, size_t itemSize, size_t count, FILE* stream);
int32_t ReadKey(InterpContext* cx);
int32_t ReadKeyEcho(InterpContext* cx);
int32_t PeekKey(InterpContext* cx);
void GetScreenSize(InterpContext* cx, int32_t* columns, int32_t* rows);
void SetScreenSize(InterpContext* cx, int32_t columns, int32_t rows);
void SetScrollback(InterpContext* cx, int32_t lines);
void ClearScreen(InterpContext* cx);
void GetCursor(InterpContext* cx, int32_t* column, int32_t* row);
void SetCursor(InterpContext* cx, int32_t column, int32_t row);
uintptr_t GetScreenHandle(InterpContext* cx);
[[nodiscard]] bool WaitMilliseconds(InterpContext* cx, uint32_t milliseconds);
// PollHost of the host of [cx] when it polls at each statement.
void PollHost(InterpContext* cx);

// The console stream registry of the host of [cx].
void RegisterStreamName(InterpContext* cx, FILE* stream, const char* name);
void ForgetStream(InterpContext* cx, FILE* stream);
bool IsConsoleStream(InterpContext* cx, FILE* stream);
const char* StandardStreamName(InterpContext* cx, FILE* stream);
