// Test-only: puts a key press into the program's own console input.
#pragma once

// A Ctrl+C key press (the character 3); false where the platform cannot.
bool InjectCtrlC();

// Left, F1, "a" and Ctrl+C key presses, as a keyboard gives them; false
// where the platform cannot.
bool InjectTestKeys();

// The keys of `script` as a keyboard gives them: characters as typed, and
// {LEFT} {RIGHT} {UP} {DOWN} {HOME} {END} {DEL} {BS} {CR} for those keys;
// false where the platform cannot.
bool InjectKeyScript(const char* script);
