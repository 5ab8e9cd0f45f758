// Start-up: the whole run of a program, from its command-line text to its
// exit code.
#pragma once

class HostScreen;
struct InterpContext;

// The whole run of a program: the command-line text (trimmed in place) with
// the host screen; returns the process exit code.
int RunCommandLine(char* commandText, HostScreen* screen);

// The version line and the usage text, on the context's standard output.
void ShowBanner(InterpContext* cx);
