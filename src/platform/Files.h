// Opening files by the names scripts use, and what stdio does not offer.
//
// Windows understands the console names itself. On Linux "CON" and "CON:"
// (any case) name the terminal, /dev/tty, and "NUL" names /dev/null. On both,
// a standard stream put back on the console goes back to what the program
// was started with: the console, or the file or pipe it was given, so that
// output redirected by the caller is not sent elsewhere.
#pragma once

#include <cstdio>
#include <string>

FILE* OpenNamedFile(const char* name, const char* mode);
FILE* ReopenNamedFile(const char* name, const char* mode, FILE* stream);

// Puts standard stream `which` (0 stdin, 1 stdout, 2 stderr) back on the
// console; false if that fails.
bool ReopenOnConsole(int which, const char* mode, FILE* stream);

// Cuts the file behind `stream` to `size` bytes.
bool TruncateFile(FILE* stream, long size);

// A name for a temporary file that does not exist now.
std::string TemporaryFileName();
