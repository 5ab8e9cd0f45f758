// The screen of the console host on Linux: the terminal on standard output,
// driven with ANSI sequences written through stdout so that they stay in
// order with the text. Without a terminal there is no screen: the size is
// 0 by 0 and the operations do nothing.
#include "conhost/ConsoleDevice.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
bool HaveScreen() { return isatty(STDOUT_FILENO) == 1; }
} // namespace

void DeviceScreenSize(int32_t* columns, int32_t* rows) {
    winsize size;
    if (HaveScreen() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        *columns = size.ws_col;
        *rows = size.ws_row;
    } else {
        *columns = 0;
        *rows = 0;
    }
}

void DeviceClearScreen() {
    if (!HaveScreen())
        return;
    // The visible page and the lines scrolled off it, as the console clears
    // its whole buffer; the colours in force stay.
    fputs("\x1b[H\x1b[2J\x1b[3J", stdout);
    fflush(stdout);
}

void DeviceSetCursor(int32_t column, int32_t row) {
    if (!HaveScreen())
        return;
    fprintf(stdout, "\x1b[%ld;%ldH", static_cast<long>(row) + 1, static_cast<long>(column) + 1);
    fflush(stdout);
}

// A terminal has no window of its own that a script could drive.
uintptr_t DeviceWindowHandle() { return 0; }

void DeviceSleep(uint32_t milliseconds) {
    timespec left = {static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal (a break) does not cut the wait short, as it does not on Windows.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
