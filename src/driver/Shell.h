// The interactive shell: what a program started without a command line
// runs. It prompts, edits a line and hands it to the command runner.
#pragma once

struct InterpContext;

// Runs the shell in the top context; the exit code is 0.
int RunShell(InterpContext* top);
