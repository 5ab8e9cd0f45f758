// A test program for the console host: reads keys with ReadKey and prints
// each code on a line of its own, so that a harness driving a terminal (or a
// console under Wine) can check what a typed key gives.
//
//   keyprobe [--inject-ctrl-c | --inject-keys] [--wait-break] [--screen] COUNT
//
// It prints "ready" first; with --wait-break it then waits until a break is
// requested and prints "break"; with --screen it prints the screen size, the
// cursor, then moves the cursor to column 3, row 2 and clears the screen.
// Then come COUNT lines "key N", and at the end "done break=B quit=Q".
// --inject-ctrl-c puts a Ctrl+C key press into the console's input first,
// where the platform can (a typed Ctrl+C under Wine is a control event);
// --inject-keys puts Left, F1, "a" and Ctrl+C there.
#include "InjectKey.h"
#include "base/HostRequests.h"
#include "conhost/ConsoleHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Line(const char* format, long a, long b = 0) {
    printf(format, a, b);
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    bool inject = false, injectKeys = false, waitBreak = false, screen = false;
    long count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--inject-ctrl-c") == 0)
            inject = true;
        else if (std::strcmp(argv[i], "--inject-keys") == 0)
            injectKeys = true;
        else if (std::strcmp(argv[i], "--wait-break") == 0)
            waitBreak = true;
        else if (std::strcmp(argv[i], "--screen") == 0)
            screen = true;
        else
            count = std::strtol(argv[i], nullptr, 10);
    }
    ConsoleHost host;
    if ((inject && !InjectCtrlC()) || (injectKeys && !InjectTestKeys()))
        Line("inject failed\n", 0);
    Line("ready\n", 0);
    if (waitBreak) {
        while (!BreakRequested())
            (void)host.WaitMilliseconds(nullptr, 10);
        Line("break\n", 0);
        ClearBreakRequest();
    }
    if (screen) {
        int32_t columns, rows;
        host.GetScreenSize(nullptr, &columns, &rows);
        Line("size %ld %ld\n", columns, rows);
        host.GetCursor(nullptr, &columns, &rows);
        Line("cursor %ld %ld\n", columns, rows);
        host.SetCursor(nullptr, 3, 2);
        host.ClearScreen(nullptr);
        Line("screen done\n", 0);
    }
    for (long i = 0; i < count; ++i)
        Line("key %ld\n", host.ReadKey(nullptr));
    Line("done break=%ld quit=%ld\n", BreakRequested(), QuitRequested());
    return 0;
}
