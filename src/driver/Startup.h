// Start-up: the whole run of a program, from its command-line text to its
// exit code.
#pragma once

class HostScreen;
struct ArgumentVector;
struct InterpContext;

// The whole run of a program: the command-line text (trimmed in place) with
// the host screen; returns the process exit code. `given` are the program's
// arguments where the system passes them one by one (Linux): a script file
// gets exactly those, not the text split again.
int RunCommandLine(char* commandText, HostScreen* screen, const ArgumentVector* given = nullptr);

// The version line and the usage text, on the context's standard output.
void ShowBanner(InterpContext* cx);
