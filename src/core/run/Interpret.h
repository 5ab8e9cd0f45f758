// The Interpret entry: compiles a piece of source in a child run of a
// context and runs it. It serves the command line, the Interpret builtin, the
// shell and scripts started by name.
#pragma once

class HostScreen;
struct ArgumentVector;
struct InterpContext;

// Interpret flags, predefined for scripts under these names.
enum InterpretFlags : int {
    INTERP_FILE = 1,             // the text is a command line naming a source file
    INTERP_TEXT = 2,             // the text is source code (both bits: decide)
    INTERP_NOINHERIT_LOCAL = 4,  // the code does not see the caller's locals
    INTERP_LOAD = 8,             // do not call main; what the code defines stays
    INTERP_NOINHERIT_GLOBAL = 32 // the code does not see the caller's globals
};

// Runs `text` under `parent`. `runMain` false is INTERP_LOAD. `caller` is the
// call context whose locals the code may see, or null. `endsProcess`:
// nothing runs after this run but the end of the process, so its code need
// not be freed (LeaveToProcessExit). `given`, when the text names a source
// file, are the file name and the script's arguments exactly as the system
// passed them (the text still decides between file and code). Returns whether
// the code compiled and ran without an error (an exit counts as success).
bool InterpretSource(InterpContext* parent, const char* text, bool runMain, int flags,
                     InterpContext* caller, int* exitCode, bool endsProcess = false,
                     const ArgumentVector* given = nullptr);
