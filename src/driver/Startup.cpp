#include "driver/Startup.h"

#include "base/HostRequests.h"
#include "base/Messages.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "core/frontend/CommandLine.h"
#include "core/frontend/Predefined.h"
#include "core/run/Interpret.h"
#include "lib/Groups.h"

#include <cstdio>
#include <string>

namespace {

// The top context with every builtin group: the library's, then the host's.
InterpContext* CreateProgramContext(HostScreen* screen) {
    InterpContext* top = CreateTopContext(screen);
    RegisterBuiltinGroups(top);
    screen->RegisterHostGroups(top);
    return top;
}

} // namespace

int RunCommandLine(char* commandText, HostScreen* screen, const ArgumentVector* given) {
    TrimBlanks(commandText);
    InterpContext* top = CreateProgramContext(screen);
    EnvironmentScope* environment = CreateEnvironmentScope();
    int exitCode = 0;
    if (*commandText) {
        bool quoted = StripEnclosingQuotes(commandText);
        int flags = quoted ? INTERP_TEXT : INTERP_FILE | INTERP_TEXT;
        InterpretSource(top, commandText, true, flags, nullptr, &exitCode,
                        quoted ? nullptr : given);
        if (QuitRequested())
            exitCode = 255; // the program was told to quit: the run did not finish
    } else {
        ShowBanner(top);
    }
    if (const char* updateFile = EnvironmentEntryText("ORVAN_ESET"))
        WriteEnvironmentFile(top, std::string(updateFile).c_str());
    // The top context goes first: its functions' tokens refer to environment
    // variables, which must outlive them.
    DestroyContext(top);
    DestroyEnvironmentScope(environment);
    return exitCode;
}

void ShowBanner(InterpContext* cx) {
    const char* name = cx->screen->ProgramName();
    FILE* out = stdout;
    HostPrintf(cx, out, BannerVersionFormat, name, VersionMajor, VersionMinor, BuildLabel);
    HostPrintf(cx, out, "\n");
    HostPrintf(cx, out, UsageLines[0], name);
    HostPrintf(cx, out, UsageLines[1], name);
    HostPrintf(cx, out, UsageLines[2], "VOK");
    HostPrintf(cx, out, UsageLines[3], "BAT", "GOTO ORVAN_EXIT", ":ORVAN_EXIT");
    HostPrintf(cx, out, "%s", UsageLines[4]);
    HostPrintf(cx, out, UsageLines[5], name);
    HostPrintf(cx, out, UsageLines[6], name);
}
