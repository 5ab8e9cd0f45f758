// OrvanWNT: the window program.
#include "driver/Interpret.h"
#include "driver/ProgramLocation.h"
#include "eval/Memory.h"
#include "winhost/WindowHost.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    char path[261];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path || !SetProgramLocation(path))
        return 255;
    int exitCode;
    {
        WindowHost host;
        char* commandText = CopyText(commandLine ? commandLine : "");
        exitCode = RunCommandLine(commandText, &host);
        FreeMemory(commandText);
    }
    ReleaseProgramLocation();
    return exitCode;
}
