/*
 * Runs a command through /bin/sh and waits for it to end, with EchoForChild switching the
 * terminal's echo on meanwhile where needed. The result is the exit code, or -1 if the shell could
 * not be started.
 */
#include "platform/Shell.h"

#include "platform/posix/TerminalEcho.h"

#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

bool CommandProcessorExists() { return access("/bin/sh", X_OK) == 0; }

int RunCommand(const char* command, char* const* environment) {
    char shell[] = "sh";
    char option[] = "-c";
    char* arguments[] = {shell, option, const_cast<char*>(command), nullptr};
    EchoForChild echo;
    pid_t child;
    int spawned = posix_spawn(&child, "/bin/sh", nullptr, nullptr, arguments, environment);
    int status = 0;
    while (spawned == 0 && waitpid(child, &status, 0) < 0) {
        // interrupted by a signal (a break request): keep waiting
    }
    echo.Restore();
    if (spawned != 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A shell killed by signal 9 gives 137, which keeps such endings apart from small exit codes.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}
