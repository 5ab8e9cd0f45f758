// The console stream registry: which open streams stand for the screen and
// the keyboard, and the names under which the three standard streams were
// last opened. Every host embeds one.
//
// A stream opened as "CON" or "CON:" (in any case) is a console stream;
// reopening or closing it under another name takes it out again. The
// standard streams start as console streams named "CON". Starting another
// program asks for the standard names to decide what the child inherits.
#pragma once

#include <cstddef>
#include <cstdio>

// True for "CON" and "CON:" in any letter case.
bool IsConsoleName(const char* name);

class ConsoleStreams {
public:
    // Takes the runtime's stdin, stdout and stderr as they are now.
    ConsoleStreams();
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

    // Called after [stream] has been opened under [name]: the stream leaves
    // the console list, joins it again at the end if [name] is a console
    // name, and if it is a standard stream its slot takes a copy of [name].
    void RegisterStreamName(FILE* stream, const char* name);
    // Called when [stream] closes: it is no longer a console stream.
    void ForgetStream(FILE* stream);
    bool IsConsoleStream(FILE* stream) const;
    // The name under which the standard stream [stream] was last opened;
    // null for any other stream.
    const char* StandardStreamName(FILE* stream) const;

private:
    static constexpr int StandardCount = 3;
    struct Slot {
        FILE* stream;
        char* name; // owned
    };
    Slot slots_[StandardCount];
    FILE** list_; // each stream at most once, in the order they joined
    size_t count_;
    size_t capacity_;

    void Append(FILE* stream);
};
