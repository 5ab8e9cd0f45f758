#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

bool CommandProcessorExists() { return access("/bin/sh", X_OK) == 0; }

int RunCommand(const char* command, char* const* environment) {
    char shell[] = "sh";
    char option[] = "-c";
    char* arguments[] = {shell, option, const_cast<char*>(command), nullptr};
    pid_t child;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, arguments, environment) != 0)
        return -1;
    int status;
    while (waitpid(child, &status, 0) < 0) {
        // interrupted by a signal (a break request): keep waiting
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}
