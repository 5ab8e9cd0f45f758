/*
 * Formats a numbered message, shows it through the installed sink or on stderr, and ends the
 * process without unwinding.
 */
#include "base/Fatal.h"

#include "base/ProgramLocation.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

FatalMessageSink currentSink = nullptr;

} // namespace

void SetFatalMessageSink(FatalMessageSink sink) { currentSink = sink; }

void FatalError(ErrorNumber number, ...) {
    char buffer[256];
    va_list args;
    va_start(args, number);
    const char* text = MessageText(number);
    vsnprintf(buffer, sizeof buffer, text ? text : "", args);
    va_end(args);
    if (currentSink)
        currentSink(buffer);
    else
        fprintf(stderr, "%s\n", buffer);
    ReleaseProgramLocation();
    fflush(nullptr);
    // Skips static destructors and atexit handlers, so the streams are flushed explicitly just
    // before.
    _Exit(255);
}
