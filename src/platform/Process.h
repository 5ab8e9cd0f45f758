// Process start-up services for the programs' entry points.
#pragma once

#include <string>

// The command text of a console program: what follows the program name.
// Windows: the process command line after its first space. Linux: argv[1..]
// joined with single blanks, an argument that contains a blank or a tab and no
// double quote put in double quotes, so that it survives argument splitting.
std::string ConsoleCommandText(int argc, char** argv);

// Runs `body` on a thread whose stack is at least `stackBytes` long and
// returns its result. On Windows the executable's own stack is already that
// large and the body runs directly.
int RunOnLargeStack(size_t stackBytes, int (*body)(void*), void* argument);
