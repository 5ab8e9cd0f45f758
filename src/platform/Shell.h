// Running a command with the system's command processor.
#pragma once

// Whether a command processor is there to run commands.
bool CommandProcessorExists();

// Runs `command` with the command processor, giving the started program
// exactly `environment` ("name=text" entries ended by null), and waits for
// it. Returns the command's exit code (on Linux a command ended by a signal
// gives 128 plus the signal's number, as shells report it), or -1 when it
// could not be started.
int RunCommand(const char* command, char* const* environment);
