// The two process-wide requests that stop a script: a break (Ctrl+C,
// Ctrl+Break, the Break command, abort) ends the running script as exit(0)
// would at the statement loop's next check; a quit (the console or window
// closed, log-off, shut-down, abort) unwinds every nested run and the shell.
//
// They are set from signal handlers and from the thread on which Windows runs
// console control handlers, so they are lock-free atomics and the setters do
// nothing else; the interpreter thread reads and clears them.
#pragma once

// Sets the break request.
void RequestBreak();
// Sets the quit request together with the break request, as every source of
// a quit also interrupts what is running.
void RequestQuit();

bool BreakRequested();
bool QuitRequested();

// Clears the break request and tells whether it was set: the way each
// consumer that acts on a break takes it.
bool TakeBreakRequest();
void ClearBreakRequest();
// A quit is never withdrawn while the program runs; the console host's start-
// up and the tests clear it.
void ClearQuitRequest();
