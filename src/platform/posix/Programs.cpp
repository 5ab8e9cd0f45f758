#include "platform/Programs.h"

#include "platform/posix/TerminalEcho.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

struct ChildProcess {
    pid_t id;
    bool ended;
    int32_t exitCode;
    // From the start until the script is done with the child.
    EchoForChild echo;
};

ChildProcess* StartChildProcess(const char* program, const char*, char* const* arguments,
                                char* const* environment, StandardHandOver* handOver) {
    if (handOver) {
        // The child writes through the same descriptors: what the script
        // buffered must be there first.
        for (FILE* stream : handOver->streams)
            fflush(stream);
    }
    auto* child = new ChildProcess{};
    if (posix_spawn(&child->id, program, nullptr, nullptr, arguments,
                    environment ? environment : environ) != 0) {
        delete child;
        return nullptr;
    }
    return child;
}

void WaitUntilChildIdle(ChildProcess*, uint32_t) {}

bool ReadChildExitCode(ChildProcess* child, bool* running, int32_t* exitCode) {
    if (!child->ended) {
        int status = 0;
        pid_t got = waitpid(child->id, &status, WNOHANG);
        if (got < 0 && errno != EINTR)
            return false;
        if (got == child->id) {
            child->ended = true;
            if (WIFEXITED(status))
                child->exitCode = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                child->exitCode = 128 + WTERMSIG(status);
            else
                child->exitCode = -1;
        }
    }
    *running = !child->ended;
    *exitCode = child->exitCode;
    return true;
}

namespace {

void* Reap(void* id) {
    while (waitpid(static_cast<pid_t>(reinterpret_cast<intptr_t>(id)), nullptr, 0) < 0 &&
           errno == EINTR) {
    }
    return nullptr;
}

} // namespace

bool ProcessWindowsExist() { return false; }
uintptr_t FindChildWindow(ChildProcess*) { return 0; }
int32_t ChildProcessId(ChildProcess* child) { return static_cast<int32_t>(child->id); }

void FinishChildProcess(ChildProcess* child, StandardHandOver*) {
    // A program not waited for is reaped when it ends, so that it does not
    // stay behind as a zombie while the script runs on.
    if (!child->ended) {
        pthread_t reaper;
        if (pthread_create(&reaper, nullptr, Reap, reinterpret_cast<void*>(intptr_t(child->id))) ==
            0)
            pthread_detach(reaper);
    }
    delete child;
}
