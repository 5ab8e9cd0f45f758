// The program entry's part of the text window: the window class, the window
// around one run, and what is torn down after it.
#pragma once

class HostScreen;

// The runner of the command line, handed in from above (the start-up layer).
using CommandLineRunner = int (*)(char* commandText, HostScreen* screen);

// Registers the class, makes the text window (shown minimised, accepting
// dropped files), runs [commandText] with it as the host screen, then
// destroys the window and the class. Returns the run's exit code, or 255 when
// the class or the window cannot be made.
int RunInTextWindow(char* commandText, CommandLineRunner run);
