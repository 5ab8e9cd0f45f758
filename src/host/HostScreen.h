// The host screen: the one object through which the interpreter reaches the
// screen and the keyboard of whichever program it runs in.
//
// Each program links exactly one implementation (the console host of OrvanNT,
// the text window of OrvanWNT) and creates it before RunCommandLine. Tests
// create a capturing host. Everything the host differs in that scripts can
// see (its name, its predefined constant, its keys, what a console stream
// does) comes from here, so nothing in the interpreter switches on the
// platform at run time.
//
// The interpreter calls the free functions of core/eval/HostCalls.h
// (HostPrintf, HostGetc, ReadKey, ...), which reach the context's host. The defaults of the virtual
// operations are what a host without a screen of its own does: streams go to
// the C library, there are no keys, the screen has no size.
#pragma once

#include "base/HostRequests.h"
#include "host/ConsoleStreams.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct InterpContext;

// A key code as ReadKey delivers it: a character 1 to 255, a host's code for
// a key without a character, or NoMoreKeys.
constexpr int32_t NoMoreKeys = -1;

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

    // ---- Streams. Console streams are those the registry lists.

    // Formatted write to a stream; returns the characters written.
    virtual int VPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args) = 0;
    // One character or -1 at the end.
    virtual int HostGetc(InterpContext* cx, FILE* stream);
    // Puts [character] back; returns it, or -1 if it could not.
    virtual int HostUngetc(InterpContext* cx, int character, FILE* stream);
    // A line of at most [size] - 1 characters, with its line feed if one came;
    // null if the end came before any character.
    virtual char* HostGets(InterpContext* cx, char* buffer, int size, FILE* stream);
    // Whole items read or written.
    virtual size_t HostRead(InterpContext* cx, void* data, size_t itemSize, size_t count,
                            FILE* stream);
    virtual size_t HostWrite(InterpContext* cx, const void* data, size_t itemSize, size_t count,
                             FILE* stream);

    // Whether character and text writes report the characters written (the
    // window host) rather than the C library's results (the console host).
    virtual bool CountsWrites() const { return false; }

    // Whether the host shows console streams itself (the window host), so
    // that a stream opened on a console name needs no console of the
    // process behind it.
    virtual bool ShowsConsoleStreams() const { return false; }

    // ---- Keyboard.

    // Waits for the next key; NoMoreKeys when none will come.
    virtual int32_t ReadKey(InterpContext* cx) { return NoMoreKeys; }
    // ReadKey, echoing the key on the screen unless it is NoMoreKeys.
    virtual int32_t ReadKeyEcho(InterpContext* cx);
    // Whether keys are typed by someone (a console, a terminal, a window)
    // rather than read from a pipe or a file, where the shell reads lines.
    virtual bool KeysAreTyped(InterpContext* cx) { return true; }
    // Whether a key without a character comes as one code of 256 plus its
    // virtual key (the window host) rather than as 0 and then its scan code.
    virtual bool KeysAreVirtualKeys() const { return false; }
    // Non-zero while a key is waiting (the window host gives its code); the
    // key stays for ReadKey.
    virtual int32_t PeekKey(InterpContext* cx) { return 0; }

    // ---- Screen. Positions count from 0 at the top-left.

    virtual void GetScreenSize(InterpContext* cx, int32_t* columns, int32_t* rows);
    // Whether SetScreenSize and SetScrollback do anything (ScreenSize takes
    // arguments only where they do).
    virtual bool CanResizeScreen() const { return false; }
    virtual void SetScreenSize(InterpContext* cx, int32_t columns, int32_t rows) {}
    virtual void SetScrollback(InterpContext* cx, int32_t lines) {}
    virtual void ClearScreen(InterpContext* cx) {}
    virtual void GetCursor(InterpContext* cx, int32_t* column, int32_t* row);
    virtual void SetCursor(InterpContext* cx, int32_t column, int32_t row) {}
    // The handle of the window that shows the screen, 0 if there is none.
    // Looked up afresh on every call; the caller keeps it if it wants to.
    virtual uintptr_t GetScreenHandle(InterpContext* cx) { return 0; }

    // ---- Time and messages.

    // Waits [milliseconds]; false (with an error raised on [cx]) if the host
    // could not wait. A host that dispatches messages may end early on a
    // break, which it then takes. Both programs' hosts wait; one without a
    // clock of its own (a test host) returns at once.
    virtual bool WaitMilliseconds(InterpContext* cx, uint32_t milliseconds) { return true; }
    // Called at each statement check of a host that asked for it with
    // PollEachStatement: lets a window host dispatch a message.
    virtual void PollHost(InterpContext* cx) {}
    bool PollsEachStatement() const { return pollsEachStatement_; }

    // ---- What the host adds to the builtin library.

    // The last registration step of a top context: the host's own groups
    // and constants. The console adds its system builtins, the text window
    // its window group.
    virtual void RegisterHostGroups(InterpContext* cx) {}

    // ---- Errors and the rest.

    // Writes one error report to the error stream: the message and the
    // position line, either of which may be absent. The console form puts
    // "\n\r" before the message and "\n\r" and two bells after it, and "\n\r"
    // after the position line; the window host shows each write as a box.
    virtual void ReportError(InterpContext* cx, FILE* stream, const char* message,
                             const char* position);

    // Shows the fatal message (out of memory); the caller ends the process.
    // Must not allocate.
    virtual void ShowFatalMessage(const char* text) = 0;

    // The source search path saved by the window host; none elsewhere.
    virtual const char* RegistrySearchPath(InterpContext* cx) { return nullptr; }

    // Whether the program search looks in the Windows directory (the
    // window host does).
    virtual bool SearchesWindowsDirectory() const { return false; }

    // Told when a script file starts and ends running (the window title).
    virtual void ScriptFileStarted(InterpContext* cx, const char* path) {}
    virtual void ScriptFileEnded(InterpContext* cx) {}

    ConsoleStreams& Streams() { return streams_; }
    const ConsoleStreams& Streams() const { return streams_; }

    // The host created most recently and not yet destroyed; the fatal path
    // reaches it without a context.
    static HostScreen* Current();

protected:
    // VPrintf with its arguments in line, for the defaults above.
    int Printf(InterpContext* cx, FILE* stream, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Makes the statement checks call PollHost; the others skip the call,
    // as they run before every statement.
    void PollEachStatement() { pollsEachStatement_ = true; }

    // HostRead and HostWrite for a host that draws console streams itself:
    // HostGetc per byte until -1, and HostPrintf with "%c" per byte until a
    // write does not report one character.
    size_t ReadThroughGetc(InterpContext* cx, void* data, size_t itemSize, size_t count,
                           FILE* stream);
    size_t WriteThroughPrintf(InterpContext* cx, const void* data, size_t itemSize, size_t count,
                              FILE* stream);

private:
    ConsoleStreams streams_;
    HostScreen* previous_;
    bool pollsEachStatement_ = false;
};
