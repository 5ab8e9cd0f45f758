// Process start-up services for the programs' entry points.
#pragma once

#include <string>

// The command text of a console program: what follows the program name.
// Windows: the process command line after its first space. Linux: argv[1..]
// joined with single blanks, an argument that contains a blank or a tab and no
// double quote put in double quotes, so that it survives argument splitting.
std::string ConsoleCommandText(int argc, char** argv);
// Whether argv holds the arguments exactly as the caller meant them (Linux:
// the shell split them), rather than a split of one command line that the
// interpreter splits by its own rules (Windows).
bool ConsoleArgumentsAreExact();

// The command text of the window program (Windows only): the process command
// line after the program name, skipped as Windows skips it for WinMain (a
// quoted name up to its closing quote, else up to the first blank or tab),
// and the blanks after it.
std::string WindowCommandText();

// Runs `body` on a thread whose stack is at least `stackBytes` long and
// returns its result. On Windows the executable's own stack is already that
// large and the body runs directly.
int RunOnLargeStack(size_t stackBytes, int (*body)(void*), void* argument);
