/*
 * Formats error messages and passes them, with the current source position, to the context's
 * screen. RaiseError and RaiseIfNormal test the run state and share one path that sets Error and
 * reports; RaiseText always prints. The run state is what keeps one failure from being reported
 * again by each caller it passes through.
 */
#include "core/eval/Errors.h"

#include "base/ProgramLocation.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "core/frontend/TokenNode.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Messages are short; the longest argument is a rest of a source line
// (1500 characters) in 1105.
constexpr size_t MessageBufferSize = 2048;

// The error stream of a context. Every run writes its errors to the process's
// standard error stream; a script that reopens stderr redirects them there.
FILE* ErrorStream(InterpContext*) { return stderr; }

std::string FormatText(const char* format, va_list args) {
    char buffer[MessageBufferSize];
    // Longer text is cut to 2047 characters and still ends in a zero.
    vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

std::string PositionLine(InterpContext* cx) {
    const char* file = nullptr;
    uint32_t line = 0;
    if (!CurrentSourcePosition(cx, &file, &line))
        return {};
    char buffer[MessageBufferSize];
    snprintf(buffer, sizeof buffer, PositionLineFormat, file, line);
    return buffer;
}

void Report(InterpContext* cx, const std::string& message, bool withPosition) {
    std::string position = withPosition ? PositionLine(cx) : std::string();
    // Empty parts are passed as null, so a number without message text still reports its position,
    // and an unknown position leaves just the message.
    cx->screen->ReportError(cx, ErrorStream(cx), message.empty() ? nullptr : message.c_str(),
                            position.empty() ? nullptr : position.c_str());
}

bool Raise(InterpContext* cx, ErrorNumber number, va_list args) {
    cx->runState = RunState::Error;
    const char* text = MessageText(number);
    Report(cx, text ? FormatText(text, args) : std::string(), true);
    return false;
}

} // namespace

bool RaiseError(InterpContext* cx, ErrorNumber number, ...) {
    if (cx->runState == RunState::Error)
        return false;
    va_list args;
    va_start(args, number);
    Raise(cx, number, args);
    va_end(args);
    return false;
}

bool RaiseIfNormal(InterpContext* cx, ErrorNumber number, ...) {
    // Stricter than RaiseError: a pending exit silences it too.
    if (cx->runState != RunState::Normal)
        return false;
    va_list args;
    va_start(args, number);
    Raise(cx, number, args);
    va_end(args);
    return false;
}

bool RaiseText(InterpContext* cx, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = FormatText(format, args);
    va_end(args);
    // Must be read before the state changes, or the position line would never be printed.
    bool first = cx->runState != RunState::Error;
    cx->runState = RunState::Error;
    Report(cx, message, first);
    return false;
}

void ReportPosition(InterpContext* cx) {
    std::string position = PositionLine(cx);
    if (!position.empty())
        cx->screen->ReportError(cx, ErrorStream(cx), nullptr, position.c_str());
}
