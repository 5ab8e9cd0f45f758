// Starting other programs and watching them run.
//
// Windows starts a program in a console of its own with the handles of the
// caller inherited and can look for the windows it shows. Linux starts it
// with posix_spawn on the same terminal; a process there has no windows of
// its own to look for (ProcessWindowsExist is false).
#pragma once

#include <cstdint>
#include <cstdio>

struct ChildProcess; // opaque, one per started program

// The standard streams a waited-for program shares with the script, in the
// order stdin, stdout, stderr: `files[i]` is the name of the file the
// script's stream `streams[i]` is redirected to, or null when it is the
// console (the child then gets the program's own standard handle).
struct StandardHandOver {
    FILE* streams[3];
    const char* files[3];
};

// Starts `program` (a path, or a bare name left as it was typed).
// Windows runs `commandLine`, which names the program first; Linux runs
// `arguments` (null-terminated, the program's name first). `environment`
// ("name=text" entries, null-terminated) may be null for the process's
// own. With `handOver` the child shares the script's standard streams: on
// Windows each redirected stream is put on the console while the child
// writes to its file, until FinishChildProcess; on Linux the child gets
// the same descriptors. Null when the program could not be started.
ChildProcess* StartChildProcess(const char* program, const char* commandLine,
                                char* const* arguments, char* const* environment,
                                StandardHandOver* handOver);

// Waits until the new program waits for input, at most `milliseconds`
// (Windows; returns at once on Linux).
void WaitUntilChildIdle(ChildProcess* child, uint32_t milliseconds);

// Whether the program still runs and, once it has ended, its exit code (on
// Linux 128 plus the signal for a program ended by a signal). False when
// the state cannot be read.
bool ReadChildExitCode(ChildProcess* child, bool* running, int32_t* exitCode);

// Whether started programs show windows that FindChildWindow can find.
bool ProcessWindowsExist();
// The handle of a top-level window of the program, 0 when it shows none.
uintptr_t FindChildWindow(ChildProcess* child);
// The program's process id.
int32_t ChildProcessId(ChildProcess* child);

// Releases what StartChildProcess kept. With the same `handOver`, each
// redirected stream goes back to its file (Windows: reopened for appending,
// input for reading), so that the script's later output follows the
// program's.
void FinishChildProcess(ChildProcess* child, StandardHandOver* handOver);
