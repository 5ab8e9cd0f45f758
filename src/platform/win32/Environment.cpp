/*
 * Exposes the C runtime's environment pointer and swaps it, returning the old one for restoring.
 */
#include "platform/Environment.h"

#include <stdlib.h>

char** ProcessEnvironmentBlock() { return _environ; }

char** SwapRuntimeEnvironment(char** block) {
    char** previous = _environ;
    _environ = block;
    return previous;
}
