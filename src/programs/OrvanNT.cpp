// OrvanNT: the console program.
#include "base/Memory.h"
#include "base/ProgramLocation.h"
#include "conhost/ConsoleHost.h"
#include "core/frontend/CommandLine.h"
#include "driver/Startup.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <string>

namespace {

// Deep enough for ten thousand nested script calls.
constexpr size_t InterpreterStack = 64u << 20;

struct StartArguments {
    int argc;
    char** argv;
};

// Runs on the large stack with main's StartArguments behind the untyped pointer. It gives 255 when
// the program's location cannot be found or set, before any host exists.
int ConsoleMain(void* data) {
    auto* start = static_cast<StartArguments*>(data);
    std::string path;
    if (!ExecutablePath(&path) || !SetProgramLocation(path.c_str()))
        return 255;
    int exitCode;
    {
        // The inner scope destroys the host before the program location is released.
        ConsoleHost host;
        char* commandText = CopyText(ConsoleCommandText(start->argc, start->argv).c_str());
        // Skips the program name: argc 3 gives a count of 2. With no arguments the runner gets
        // null instead.
        ArgumentVector given{start->argc - 1, start->argv + 1};
        exitCode = RunCommandLine(commandText, &host,
                                  ConsoleArgumentsAreExact() && given.count > 0 ? &given : nullptr);
        FreeMemory(commandText);
    }
    ReleaseProgramLocation();
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    StartArguments start{argc, argv};
    return RunOnLargeStack(InterpreterStack, ConsoleMain, &start);
}
