// OrvanWNT: the window program.
#include "base/Memory.h"
#include "base/ProgramLocation.h"
#include "driver/Startup.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "winhost/TextWindowProgram.h"

#include <string>

// A GUI program whose entry is main: the C runtime of MinGW calls it as it
// would call WinMain, and the command text comes from the platform layer.
int main() {
    std::string path;
    if (!ExecutablePath(&path) || !SetProgramLocation(path.c_str()))
        return 255;
    char* commandText = CopyText(WindowCommandText().c_str());
    // The window program's arguments come only as the command text.
    int exitCode = RunInTextWindow(
        commandText, [](char* text, HostScreen* screen) { return RunCommandLine(text, screen); });
    FreeMemory(commandText);
    ReleaseProgramLocation();
    return exitCode;
}
