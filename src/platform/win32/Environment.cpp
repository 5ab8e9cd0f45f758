#include "platform/Environment.h"

#include <stdlib.h>

char** ProcessEnvironmentBlock() { return _environ; }
