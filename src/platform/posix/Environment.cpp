#include "platform/Environment.h"

#include <unistd.h>

char** ProcessEnvironmentBlock() { return environ; }
