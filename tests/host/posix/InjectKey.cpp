#include "InjectKey.h"

// A terminal's input comes from the other side of the pty: the harness types.
bool InjectCtrlC() { return false; }

bool InjectTestKeys() { return false; }

bool InjectKeyScript(const char*) { return false; }
