/*
 * Supplies the default behaviour of a host and keeps track of the current one for fatal messages,
 * which arrive without a context. The constructor makes its object current and remembers the one
 * before; the destructor puts that one back, so nested hosts must be destroyed in reverse order of
 * creation. The stream defaults call the C library, while output composed here goes through Printf
 * to the derived host's VPrintf.
 */
#include "host/HostScreen.h"

#include "base/Fatal.h"

namespace {

HostScreen* currentHost = nullptr;

// The fatal message goes to the host created last, or to stderr before the
// first and after the last.
void ShowFatalOnCurrentHost(const char* text) {
    if (currentHost)
        currentHost->ShowFatalMessage(text);
    else
        fprintf(stderr, "%s\n", text);
}

} // namespace

HostScreen::HostScreen() : previous_(currentHost) {
    currentHost = this;
    SetFatalMessageSink(ShowFatalOnCurrentHost);
}

HostScreen::~HostScreen() {
    if (currentHost == this)
        currentHost = previous_;
}

HostScreen* HostScreen::Current() { return currentHost; }

int HostScreen::HostGetc(InterpContext*, FILE* stream) { return fgetc(stream); }

int HostScreen::HostUngetc(InterpContext*, int character, FILE* stream) {
    return ungetc(character, stream);
}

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
    // NoMoreKeys is -1, and masked to a byte it would be echoed as character 255.
    if (key != NoMoreKeys)
        Printf(cx, stdout, "%c", static_cast<int>(key & 0xFF));
    return key;
}

void HostScreen::GetScreenSize(InterpContext*, int32_t* columns, int32_t* rows) {
    *columns = 0;
    *rows = 0;
}

void HostScreen::GetCursor(InterpContext*, int32_t* column, int32_t* row) {
    *column = 0;
    *row = 0;
}

void HostScreen::ReportError(InterpContext* cx, FILE* stream, const char* message,
                             const char* position) {
    if (message)
        Printf(cx, stream, "\n\r%s\n\r\a\a", message);
    if (position)
        Printf(cx, stream, "%s\n\r", position);
}

// Returns whole items only: with itemSize 4 and count 3, an end after 10 bytes gives 2, though the
// 2 bytes left over are already in data. An itemSize of 0 reads nothing and returns 0 without
// dividing.
size_t HostScreen::ReadThroughGetc(InterpContext* cx, void* data, size_t itemSize, size_t count,
                                   FILE* stream) {
    auto* bytes = static_cast<unsigned char*>(data);
    size_t total = itemSize * count;
    size_t done = 0;
    while (done < total) {
        int character = HostGetc(cx, stream);
        if (character == -1)
            break;
        bytes[done++] = static_cast<unsigned char>(character);
    }
    return itemSize ? done / itemSize : 0;
}

size_t HostScreen::WriteThroughPrintf(InterpContext* cx, const void* data, size_t itemSize,
                                      size_t count, FILE* stream) {
    auto* bytes = static_cast<const unsigned char*>(data);
    size_t total = itemSize * count;
    size_t done = 0;
    // One byte per call with %c also carries zero bytes, at which %s would stop. A byte whose
    // write fails is not counted, so 5 of 8 bytes with itemSize 4 return 1.
    while (done < total && Printf(cx, stream, "%c", bytes[done]) == 1)
        ++done;
    return itemSize ? done / itemSize : 0;
}

int HostScreen::Printf(InterpContext* cx, FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = VPrintf(cx, stream, format, args);
    va_end(args);
    return written;
}
