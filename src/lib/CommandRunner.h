// The command runner: finding a program by name along the program search
// places and running it, a ".VOK" script in this process, anything else as
// a new process. spawn and the interactive shell both run commands here.
#pragma once

#include <cstdint>
#include <string>

struct InterpContext;

// Run modes, predefined for scripts under these names.
enum RunMode : int {
    RunWait = 0,    // P_WAIT: wait for the end; the result is the exit code
    RunNoWait = 1,  // P_NOWAIT: wait for the first window; the result is its handle
    RunOverlay = 2, // P_OVERLAY: as P_NOWAIT, then end the calling script
};

// The full path of the first program found for `name` along the program
// search places, each with the extensions it accepts; empty when none is.
std::string FindProgram(InterpContext* cx, const char* name);

// Runs a command given as one text (`text`), or, when `text` is null, as a
// null-terminated vector of argument strings. `*result` is -1 until
// something better is known: a script's exit code, a program's exit code
// (P_WAIT), its window (P_NOWAIT, P_OVERLAY; on Linux its process id).
// False when a script failed or a wait failed; a program that could not be
// started is no failure (the result stays -1).
bool RunCommand(InterpContext* cx, int mode, const char* text, char* const* vector,
                int32_t* result);

// The spawn builtin; its row is in the data group's table.
int BuiltinSpawn(InterpContext* cx);
