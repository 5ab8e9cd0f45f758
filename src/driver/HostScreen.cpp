#include "driver/HostScreen.h"

#include "eval/InterpContext.h"

namespace {
HostScreen* currentHost = nullptr;
}

HostScreen::HostScreen() : previous_(currentHost) { currentHost = this; }

HostScreen::~HostScreen() {
    if (currentHost == this)
        currentHost = previous_;
}

HostScreen* HostScreen::Current() { return currentHost; }

void HostScreen::ReportError(InterpContext* cx, FILE* stream, const char* message,
                             const char* position) {
    if (message)
        HostPrintf(cx, stream, "\n\r%s\n\r\a\a", message);
    if (position)
        HostPrintf(cx, stream, "%s\n\r", position);
}

int HostVPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args) {
    return cx->screen->VPrintf(cx, stream, format, args);
}

int HostPrintf(InterpContext* cx, FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = HostVPrintf(cx, stream, format, args);
    va_end(args);
    return written;
}
