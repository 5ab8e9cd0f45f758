// Starting a program and reading its end: the exit code comes back, a
// program that cannot be started gives null, and a process id is known.
#include "platform/Programs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

#ifdef _WIN32
const char* const Shell = "cmd.exe";
// The # operator turns the argument into text that joins the neighbouring literals, so
// SHELL_LINE(3) becomes "cmd.exe /c exit 3".
#define SHELL_LINE(code) "cmd.exe /c exit " #code
#else
const char* const Shell = "/bin/sh";
#define SHELL_LINE(code) "/bin/sh -c 'exit " #code "'"
#endif

// Polls until the program ends, for at most ten seconds.
bool WaitForEnd(ChildProcess* child, int32_t* code) {
    for (int round = 0; round < 1000; ++round) {
        bool running = true;
        // A failed read ends the wait at once, so false stands for a failed read as well as for
        // time running out.
        if (!ReadChildExitCode(child, &running, code))
            return false;
        if (!running)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ProgramsTest, GivesTheExitCodeOfAProgramThatEnded) {
    // The argument array holds char*, which string literals cannot fill in C++, hence the writable
    // local arrays; the null entry ends the list.
    char shell[] = "sh", option[] = "-c", command[] = "exit 3";
    char* arguments[] = {shell, option, command, nullptr};
    ChildProcess* child = StartChildProcess(Shell, SHELL_LINE(3), arguments, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_GT(ChildProcessId(child), 0);
    WaitUntilChildIdle(child, 1000);
    // Starts at a value other than 3, so a code that was never filled in cannot pass the check
    // below.
    int32_t code = -1;
    EXPECT_TRUE(WaitForEnd(child, &code));
    EXPECT_EQ(code, 3);
    FinishChildProcess(child, nullptr);
}

TEST(ProgramsTest, MissingProgramStartsNothing) {
    char name[] = "no_such_program_here";
    char* arguments[] = {name, nullptr};
    EXPECT_EQ(StartChildProcess("no_such_program_here", "no_such_program_here", arguments, nullptr,
                                nullptr),
              nullptr);
}

#ifndef _WIN32
TEST(ProgramsTest, SignalGivesOneHundredTwentyEightPlusItsNumber) {
    // $$ is the shell's own process id, so the shell kills itself with signal 9 and the expected
    // code is 128 + 9 = 137.
    char shell[] = "sh", option[] = "-c", command[] = "kill -9 $$";
    char* arguments[] = {shell, option, command, nullptr};
    ChildProcess* child = StartChildProcess(Shell, nullptr, arguments, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    int32_t code = -1;
    EXPECT_TRUE(WaitForEnd(child, &code));
    EXPECT_EQ(code, 128 + 9);
    FinishChildProcess(child, nullptr);
    EXPECT_FALSE(ProcessWindowsExist());
}
#endif

} // namespace
