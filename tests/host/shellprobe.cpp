// A test program for the shell in a console: puts the keys of its argument
// into its own console input (as InjectKeyScript spells them) and then runs
// OrvanNT's shell, as OrvanNT does when started without a command line.
//
//   shellprobe KEYS
//
// Under Wine keys typed into a terminal reach the console too unreliably
// for a test; keys put into the console's own input are read the same way.
#include "InjectKey.h"
#include "base/Memory.h"
#include "base/ProgramLocation.h"
#include "conhost/ConsoleHost.h"
#include "driver/Startup.h"
#include "platform/Paths.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string path;
    if (argc != 2 || !ExecutablePath(&path) || !SetProgramLocation(path.c_str()))
        return 255;
    int exitCode;
    {
        ConsoleHost host;
        if (!InjectKeyScript(argv[1])) {
            std::printf("inject failed\n");
            return 255;
        }
        char* commandText = CopyText("");
        exitCode = RunCommandLine(commandText, &host);
        FreeMemory(commandText);
    }
    ReleaseProgramLocation();
    return exitCode;
}
