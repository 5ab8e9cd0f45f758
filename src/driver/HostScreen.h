// The host screen: the one object through which the interpreter reaches the
// screen and the keyboard of whichever program it runs in.
//
// Each program links exactly one implementation (the console host of OrvanNT,
// the text window of OrvanWNT) and creates it before RunCommandLine. Tests
// create a capturing host. Everything the host differs in that scripts can
// see (its name, its predefined constant) comes from here, so nothing in the
// interpreter switches on the platform at run time.
#pragma once

#include <cstdarg>
#include <cstdio>

struct InterpContext;

class HostScreen {
public:
    HostScreen();
    virtual ~HostScreen();
    HostScreen(const HostScreen&) = delete;
    HostScreen& operator=(const HostScreen&) = delete;

    // The program's name as the banner and messages show it ("OrvanNT").
    virtual const char* ProgramName() const = 0;
    // The constant predefined as 1 in every run ("_NTCON_" or "_NTWIN_").
    virtual const char* HostConstantName() const = 0;

    // Formatted write to a stream; returns the characters written.
    virtual int VPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args) = 0;

    // Writes one error report to the error stream: the message and the
    // position line, either of which may be absent. The console form puts
    // "\n\r" before the message and "\n\r" and two bells after it, and "\n\r"
    // after the position line; the window host shows each write as a box.
    virtual void ReportError(InterpContext* cx, FILE* stream, const char* message,
                             const char* position);

    // Shows the fatal message (out of memory); the caller ends the process.
    virtual void ShowFatalMessage(const char* text) = 0;

    // The source search path saved by the window host; none elsewhere.
    virtual const char* RegistrySearchPath(InterpContext* cx) { return nullptr; }

    // Told when a script file starts and ends running (the window title).
    virtual void ScriptFileStarted(InterpContext* cx, const char* path) {}
    virtual void ScriptFileEnded(InterpContext* cx) {}

    // The host created most recently and not yet destroyed; the fatal path
    // reaches it without a context.
    static HostScreen* Current();

private:
    HostScreen* previous_;
};

int HostPrintf(InterpContext* cx, FILE* stream, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int HostVPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args);
