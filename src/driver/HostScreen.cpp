/*
 * Carries the interpreter's console and stream operations to the screen object of the context they
 * are called with. The free functions are thin forwarders to cx->screen, and the HostScreen
 * methods here are defaults built on the C runtime or on other host calls. Defaults that print go
 * back out through the free HostPrintf, so their text reaches the same VPrintf as script output.
 * Separately, constructed hosts form a chain whose newest member is the current one.
 */
#include "driver/HostScreen.h"

#include "eval/InterpContext.h"

namespace {
// Head of the chain of hosts, linked through previous_; null until the first host is constructed.
HostScreen* currentHost = nullptr;
}

// previous_ is initialised before the body runs, so it still sees the older host. Constructing A
// and then B makes B current, and destroying B makes A current again.
HostScreen::HostScreen() : previous_(currentHost) { currentHost = this; }

HostScreen::~HostScreen() {
    // Destroying a host that is not the current one leaves the current one in place.
    if (currentHost == this)
        currentHost = previous_;
}

HostScreen* HostScreen::Current() { return currentHost; }

int HostScreen::HostGetc(InterpContext*, FILE* stream) { return fgetc(stream); }

// Pushing back EOF fails and leaves the stream unchanged, as ungetc defines.
int HostScreen::HostUngetc(InterpContext*, int character, FILE* stream) {
    return ungetc(character, stream);
}

// Reads at most size - 1 characters and keeps the newline; the result is null when the stream ends
// before any character is read.
char* HostScreen::HostGets(InterpContext*, char* buffer, int size, FILE* stream) {
    return fgets(buffer, size, stream);
}

size_t HostScreen::HostRead(InterpContext*, void* data, size_t itemSize, size_t count,
                            FILE* stream) {
    return fread(data, itemSize, count, stream);
}

size_t HostScreen::HostWrite(InterpContext*, const void* data, size_t itemSize, size_t count,
                             FILE* stream) {
    return fwrite(data, itemSize, count, stream);
}

int32_t HostScreen::ReadKeyEcho(InterpContext* cx) {
    int32_t key = ReadKey(cx);
    // Only the low byte is echoed, but the caller gets the whole key: 0x0141 prints 'A' and
    // returns 0x0141. NoMoreKeys is not a key, so nothing is printed for it.
    if (key != NoMoreKeys)
        ::HostPrintf(cx, stdout, "%c", static_cast<int>(key & 0xFF));
    return key;
}

// A host without its own answer reports 0 by 0, so the caller's variables are set in either case.
void HostScreen::GetScreenSize(InterpContext*, int32_t* columns, int32_t* rows) {
    *columns = 0;
    *rows = 0;
}

void HostScreen::GetCursor(InterpContext*, int32_t* column, int32_t* row) {
    *column = 0;
    *row = 0;
}

// Either part may be null and is then left out. Both are printed as %s arguments, so a percent
// sign in a message or a source line is not taken as a format.
void HostScreen::ReportError(InterpContext* cx, FILE* stream, const char* message,
                             const char* position) {
    if (message)
        ::HostPrintf(cx, stream, "\n\r%s\n\r\a\a", message);
    if (position)
        ::HostPrintf(cx, stream, "%s\n\r", position);
}

// A block read made of single HostGetc calls on this object, for hosts whose characters do not
// come straight from fread. It returns whole items, as fread does: with items of 4 bytes and 10
// bytes before the end, the result is 2, though all 10 bytes are stored.
size_t HostScreen::ReadThroughGetc(InterpContext* cx, void* data, size_t itemSize, size_t count,
                                   FILE* stream) {
    auto* bytes = static_cast<unsigned char*>(data);
    size_t total = itemSize * count;
    size_t done = 0;
    while (done < total) {
        int character = HostGetc(cx, stream);
        // Bytes arrive as 0 to 255, so a data byte of 0xFF is not mistaken for the end.
        if (character == -1)
            break;
        bytes[done++] = static_cast<unsigned char>(character);
    }
    // An item size of 0 makes the total 0, so nothing is read, and the test avoids dividing by it.
    return itemSize ? done / itemSize : 0;
}

// The writing counterpart: each byte is printed with %c, so zero bytes pass through as data. It
// stops at the first byte not reported as one written character and counts only complete items.
size_t HostScreen::WriteThroughPrintf(InterpContext* cx, const void* data, size_t itemSize,
                                      size_t count, FILE* stream) {
    auto* bytes = static_cast<const unsigned char*>(data);
    size_t total = itemSize * count;
    size_t done = 0;
    while (done < total && ::HostPrintf(cx, stream, "%c", bytes[done]) == 1)
        ++done;
    return itemSize ? done / itemSize : 0;
}

int HostVPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args) {
    return cx->screen->VPrintf(cx, stream, format, args);
}

// A variadic call cannot be passed on as such, so the arguments are packed into a va_list for
// HostVPrintf.
int HostPrintf(InterpContext* cx, FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = HostVPrintf(cx, stream, format, args);
    va_end(args);
    return written;
}

// Like the forwarders around it, this uses cx->screen unchecked, so the context must already have
// a screen.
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

size_t HostWrite(InterpContext* cx, const void* data, size_t itemSize, size_t count,
                 FILE* stream) {
    return cx->screen->HostWrite(cx, data, itemSize, count, stream);
}

int32_t ReadKey(InterpContext* cx) { return cx->screen->ReadKey(cx); }
// The default method behind this reads its key through the screen's ReadKey, so a host that
// supplies only ReadKey still gets the echo.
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

// The screen is asked first, so a host that does not want polling costs only the question.
void PollHost(InterpContext* cx) {
    if (cx->screen->PollsEachStatement())
        cx->screen->PollHost(cx);
}

// Stream names are kept by the screen's Streams() object, so registering, forgetting and looking
// up a stream must go through contexts with the same screen.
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
