/*
 * Forwards the interpreter's input, output, keyboard, screen and stream-name operations to the
 * HostScreen that the context points to. Callers pass only a context, so the same code runs
 * against whichever host that context carries. Nothing is stored or checked here: results come
 * back as the host gives them, and cx->screen must be set before any of these calls.
 */
#include "core/eval/HostCalls.h"

#include "core/eval/InterpContext.h"

int HostVPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args) {
    return cx->screen->VPrintf(cx, stream, format, args);
}

// Packs the variable arguments and goes through HostVPrintf, so both forms reach the host's single
// VPrintf. The result is held in a local because va_end has to run before returning.
int HostPrintf(InterpContext* cx, FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = HostVPrintf(cx, stream, format, args);
    va_end(args);
    return written;
}

int HostGetc(InterpContext* cx, FILE* stream) { return cx->screen->HostGetc(cx, stream); }

int HostUngetc(InterpContext* cx, int character, FILE* stream) {
    return cx->screen->HostUngetc(cx, character, stream);
}

char* HostGets(InterpContext* cx, char* buffer, int size, FILE* stream) {
    return cx->screen->HostGets(cx, buffer, size, stream);
}

size_t HostRead(InterpContext* cx, void* data, size_t itemSize, size_t count, FILE* stream) {
    return cx->screen->HostRead(cx, data, itemSize, count, stream);
}

size_t HostWrite(InterpContext* cx, const void* data, size_t itemSize, size_t count, FILE* stream) {
    return cx->screen->HostWrite(cx, data, itemSize, count, stream);
}

int32_t ReadKey(InterpContext* cx) { return cx->screen->ReadKey(cx); }
int32_t ReadKeyEcho(InterpContext* cx) { return cx->screen->ReadKeyEcho(cx); }
int32_t PeekKey(InterpContext* cx) { return cx->screen->PeekKey(cx); }

void GetScreenSize(InterpContext* cx, int32_t* columns, int32_t* rows) {
    cx->screen->GetScreenSize(cx, columns, rows);
}

void SetScreenSize(InterpContext* cx, int32_t columns, int32_t rows) {
    cx->screen->SetScreenSize(cx, columns, rows);
}

void SetScrollback(InterpContext* cx, int32_t lines) { cx->screen->SetScrollback(cx, lines); }
void ClearScreen(InterpContext* cx) { cx->screen->ClearScreen(cx); }

void GetCursor(InterpContext* cx, int32_t* column, int32_t* row) {
    cx->screen->GetCursor(cx, column, row);
}

void SetCursor(InterpContext* cx, int32_t column, int32_t row) {
    cx->screen->SetCursor(cx, column, row);
}

uintptr_t GetScreenHandle(InterpContext* cx) { return cx->screen->GetScreenHandle(cx); }

bool WaitMilliseconds(InterpContext* cx, uint32_t milliseconds) {
    return cx->screen->WaitMilliseconds(cx, milliseconds);
}

// The host is asked first whether it polls at each statement; for one that does not, the call does
// nothing, so callers can make it unconditionally.
void PollHost(InterpContext* cx) {
    if (cx->screen->PollsEachStatement())
        cx->screen->PollHost(cx);
}

// This and the three functions below go to the registry returned by Streams(), which is reached
// through the context's screen but is not handed the context itself.
void RegisterStreamName(InterpContext* cx, FILE* stream, const char* name) {
    cx->screen->Streams().RegisterStreamName(stream, name);
}

void ForgetStream(InterpContext* cx, FILE* stream) { cx->screen->Streams().ForgetStream(stream); }

bool IsConsoleStream(InterpContext* cx, FILE* stream) {
    return cx->screen->Streams().IsConsoleStream(stream);
}

const char* StandardStreamName(InterpContext* cx, FILE* stream) {
    return cx->screen->Streams().StandardStreamName(stream);
}
