// Test-only: puts a key press into the program's own console input.
#pragma once

// A Ctrl+C key press (the character 3); false where the platform cannot.
bool InjectCtrlC();
