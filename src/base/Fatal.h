// The one fatal error: running out of memory ends the process at once, with
// message 0003 and exit code 255, whatever the interpreter was doing.
#pragma once

#include "base/Messages.h"

// Where the fatal message is shown. The host screen installs its own, so the
// window program shows a box; without one the message goes to stderr. A sink
// must not allocate.
using FatalMessageSink = void (*)(const char* text);
void SetFatalMessageSink(FatalMessageSink sink);

// Shows the message through the sink, releases the program location and ends
// the process with exit code 255, without destroying any context.
[[noreturn]] void FatalError(ErrorNumber number, ...);
