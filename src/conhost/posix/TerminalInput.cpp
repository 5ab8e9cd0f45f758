// The keyboard of the console host on Linux: the terminal on standard input,
// put in raw mode only while one key read (or a cursor report) waits, and
// the signals that stand for the console's control events.
//
// In raw mode ISIG is off, so Ctrl+C typed at a key read arrives as the byte
// 3, as it does at a console read in input mode 0; at any other time the
// terminal turns it into SIGINT, which requests a break. SIGHUP and SIGTERM
// (the terminal gone, the session ending) request a quit.
//
// When standard input is not a terminal, keys are the bytes of standard
// input, read through stdio so that they stay in step with the script's own
// reads of stdin, and the end of the input means no key will come.
//
// While a script runs the terminal does not echo, so keys typed ahead of a
// key read stay unseen as in a console; a line read of stdin echoes again
// for its length. The mode the program found is put back when the host ends,
// on the fatal path, at a stop (Ctrl+Z, until the program continues) and at
// SIGQUIT.
#include "base/HostRequests.h"
#include "conhost/ConsoleDevice.h"
#include "conhost/TerminalKeys.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long the bytes of one key's escape sequence may take to arrive.
constexpr int EscapeDelayMs = 100;
// How long a terminal may take to answer a cursor position request.
constexpr int CursorReportMs = 500;

// Bytes read from the terminal and not yet taken as keys: the rest of a
// read, or keys typed before a cursor report came back.
unsigned char lookahead[64];
size_t lookaheadCount = 0;

// The signal handlers write a byte here so that a key read waiting in poll
// wakes up, whichever thread the signal was delivered to.
int wakePipe[2] = {-1, -1};

// The terminal mode to put back, while a read has it raw.
termios savedMode;
volatile sig_atomic_t rawActive = 0;

// The mode the program found, and whether the terminal is kept from echoing
// now (the program found it echoing, and changed it).
termios startMode;
termios quietMode;
volatile sig_atomic_t quietActive = 0;

void Wake() {
    int saved = errno;
    if (wakePipe[1] >= 0)
        (void)!write(wakePipe[1], "", 1);
    errno = saved;
}

void OnBreakSignal(int) {
    RequestBreak();
    Wake();
}

void OnQuitSignal(int) {
    RequestQuit();
    Wake();
}

// A stop or a core dump leaves the terminal to the shell: as it was found.
void OnStopSignal(int signalNumber) {
    int saved = errno;
    if (quietActive || rawActive)
        tcsetattr(STDIN_FILENO, TCSANOW, &startMode);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    errno = saved;
}

void OnContinueSignal(int) {
    int saved = errno;
    signal(SIGTSTP, OnStopSignal);
    if (quietActive)
        tcsetattr(STDIN_FILENO, TCSANOW, rawActive ? &savedMode : &quietMode);
    errno = saved;
}

void Catch(int signalNumber, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Restarted, so that a break does not make the script's stream reads fail.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

// Before the program's entry point: both requests clear, the signals caught.
// This file is always linked with the console host, since its key reads are.
struct InstallSignalHandlers {
    InstallSignalHandlers() {
        ClearBreakRequest();
        ClearQuitRequest();
        if (pipe(wakePipe) == 0) {
            for (int end : wakePipe) {
                fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
                fcntl(end, F_SETFD, FD_CLOEXEC);
            }
        }
        Catch(SIGINT, OnBreakSignal);
        Catch(SIGHUP, OnQuitSignal);
        Catch(SIGTERM, OnQuitSignal);
    }
} installSignalHandlers;

bool KeyboardIsTerminal() { return isatty(STDIN_FILENO) == 1; }

// Raw mode for the lifetime of the object, restored on every way out.
class RawMode {
public:
    RawMode() {
        termios mode;
        if (rawActive || tcgetattr(STDIN_FILENO, &mode) != 0)
            return;
        savedMode = mode;
        mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
        // Enter arrives as 13 as on the console; Ctrl+S and Ctrl+Q are keys.
        mode.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT));
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) {
            rawActive = 1;
            owner_ = true;
        }
    }
    ~RawMode() {
        if (owner_) {
            tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
            rawActive = 0;
        }
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    bool owner_ = false;
};

enum class Fill { Got, Timeout, End, Quit };

void DrainWakePipe() {
    char bytes[16];
    while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Adds what the terminal has to the look-ahead, waiting at most [timeoutMs]
// (-1: as long as it takes). A quit request ends the wait.
Fill FillFromTerminal(int timeoutMs) {
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        int ready = poll(fds, wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno != EINTR)
            return Fill::End;
        if (ready > 0 && (fds[1].revents & POLLIN))
            DrainWakePipe();
        if (QuitRequested())
            return Fill::Quit;
        if (ready < 0 || (ready > 0 && !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))))
            continue; // a signal that asked for no quit: keep waiting
        if (ready == 0)
            return Fill::Timeout;
        ssize_t got =
            read(STDIN_FILENO, lookahead + lookaheadCount, sizeof lookahead - lookaheadCount);
        if (got > 0) {
            lookaheadCount += static_cast<size_t>(got);
            return Fill::Got;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return Fill::End; // the terminal hung up
    }
}

// The same for input that is not a terminal: one byte from stdio.
Fill FillFromStream() {
    int byte = getc(stdin);
    if (byte == EOF)
        return Fill::End;
    lookahead[lookaheadCount++] = static_cast<unsigned char>(byte);
    return Fill::Got;
}

Fill FillLookahead(int timeoutMs) {
    if (lookaheadCount == sizeof lookahead)
        return Fill::Got;
    return KeyboardIsTerminal() ? FillFromTerminal(timeoutMs) : FillFromStream();
}

void Consume(size_t count) {
    std::memmove(lookahead, lookahead + count, lookaheadCount - count);
    lookaheadCount -= count;
}

// Whether stdio holds read-ahead bytes of stdin. glibc keeps no public
// accessor; elsewhere buffered input is not seen until the descriptor has
// more.
bool StreamHasBufferedInput() {
#ifdef __GLIBC__
    return stdin->_IO_read_ptr < stdin->_IO_read_end;
#else
    return false;
#endif
}

// Drops complete sequences that are no key from the front of the look-ahead;
// true if a key (or the start of one) is left.
bool LookaheadHasKey() {
    while (lookaheadCount > 0) {
        DecodedKey key;
        if (DecodeTerminalKey(lookahead, lookaheadCount, false, &key) != KeyDecode::Skip)
            return true;
        Consume(key.consumed);
    }
    return false;
}

// Finds "ESC [ row ; column R" in the look-ahead and takes it out.
bool TakeCursorReport(int32_t* column, int32_t* row) {
    for (size_t start = 0; start + 1 < lookaheadCount; ++start) {
        if (lookahead[start] != 27 || lookahead[start + 1] != '[')
            continue;
        int32_t numbers[2] = {0, 0};
        int which = 0;
        bool digits = false;
        size_t at = start + 2;
        for (; at < lookaheadCount; ++at) {
            unsigned char c = lookahead[at];
            if (c >= '0' && c <= '9' && numbers[which] < 100000) {
                numbers[which] = numbers[which] * 10 + (c - '0');
                digits = true;
            } else if (c == ';' && which == 0 && digits) {
                which = 1;
                digits = false;
            } else {
                break;
            }
        }
        if (at < lookaheadCount && lookahead[at] == 'R' && which == 1 && digits) {
            *row = numbers[0] > 0 ? numbers[0] - 1 : 0;
            *column = numbers[1] > 0 ? numbers[1] - 1 : 0;
            std::memmove(lookahead + start, lookahead + at + 1, lookaheadCount - at - 1);
            lookaheadCount -= at + 1 - start;
            return true;
        }
    }
    return false;
}

} // namespace

bool DeviceReadKey(ConsoleKey* result) {
    RawMode raw;
    bool atEnd = false;
    for (;;) {
        if (lookaheadCount > 0) {
            DecodedKey key;
            KeyDecode decoded = DecodeTerminalKey(lookahead, lookaheadCount, atEnd, &key);
            if (decoded != KeyDecode::NeedMore) {
                Consume(key.consumed);
                atEnd = false;
                if (decoded == KeyDecode::Skip)
                    continue;
                result->codes[0] = key.codes[0];
                result->codes[1] = key.codeCount == 2 ? key.codes[1] : 0;
                result->codeCount = key.codeCount;
                result->repeats = 1;
                return true;
            }
        }
        // With part of a sequence in hand, wait only briefly for the rest.
        Fill fill = FillLookahead(lookaheadCount > 0 ? EscapeDelayMs : -1);
        if (fill == Fill::Got)
            continue;
        if (fill == Fill::Quit || lookaheadCount == 0)
            return false;
        atEnd = true;
    }
}

bool DeviceKeyWaiting() {
    if (LookaheadHasKey())
        return true;
    if (!KeyboardIsTerminal()) {
        if (StreamHasBufferedInput())
            return true;
        // At the end of the input a read does not wait either.
        pollfd fd = {STDIN_FILENO, POLLIN, 0};
        return poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR));
    }
    // Keys typed while the terminal is in line mode become readable only
    // once line mode is off.
    RawMode raw;
    while (lookaheadCount < sizeof lookahead && FillFromTerminal(0) == Fill::Got) {
    }
    return LookaheadHasKey();
}

bool DeviceInteractive() { return KeyboardIsTerminal(); }

void DeviceEcho(unsigned char character) {
    fputc(character, stdout);
    fflush(stdout);
}

void DeviceGetCursor(int32_t* column, int32_t* row) {
    *column = 0;
    *row = 0;
    if (!KeyboardIsTerminal() || isatty(STDOUT_FILENO) != 1)
        return;
    RawMode raw;
    fflush(stdout);
    if (write(STDOUT_FILENO, "\x1b[6n", 4) != 4)
        return;
    while (!TakeCursorReport(column, row)) {
        if (lookaheadCount == sizeof lookahead || FillFromTerminal(CursorReportMs) != Fill::Got)
            return;
    }
}

void DeviceRestoreInput() {
    if (rawActive) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
        rawActive = 0;
    }
    if (quietActive) {
        tcsetattr(STDIN_FILENO, TCSANOW, &startMode);
        quietActive = 0;
    }
}

void DeviceSilenceTyping() {
    if (quietActive || !KeyboardIsTerminal() || tcgetattr(STDIN_FILENO, &startMode) != 0 ||
        !(startMode.c_lflag & ECHO))
        return;
    quietMode = startMode;
    quietMode.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quietMode) != 0)
        return;
    quietActive = 1;
    Catch(SIGTSTP, OnStopSignal);
    Catch(SIGQUIT, OnStopSignal);
    Catch(SIGCONT, OnContinueSignal);
}

void DeviceEchoTyping(bool echo) {
    if (quietActive && !rawActive)
        tcsetattr(STDIN_FILENO, TCSANOW, echo ? &startMode : &quietMode);
}
