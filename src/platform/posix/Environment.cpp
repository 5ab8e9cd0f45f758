/*
 * Reads and swaps the global environ pointer; no strings are copied.
 */
#include "platform/Environment.h"

#include <unistd.h>

char** ProcessEnvironmentBlock() { return environ; }

char** SwapRuntimeEnvironment(char** block) {
    char** previous = environ;
    environ = block;
    return previous;
}
