// The console host keeps the terminal from echoing while a script runs. A
// program the script starts and waits for gets a terminal that shows what
// is typed, and the script its own mode back afterwards.
#pragma once

#include <termios.h>
#include <unistd.h>

class EchoForChild {
public:
    EchoForChild() {
        terminal_ = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &scriptMode_) == 0 &&
                    !(scriptMode_.c_lflag & ECHO);
        if (terminal_) {
            termios childMode = scriptMode_;
            childMode.c_lflag |= ECHO;
            tcsetattr(STDIN_FILENO, TCSANOW, &childMode);
        }
    }
    ~EchoForChild() { Restore(); }
    EchoForChild(const EchoForChild&) = delete;
    EchoForChild& operator=(const EchoForChild&) = delete;

    void Restore() {
        if (terminal_)
            tcsetattr(STDIN_FILENO, TCSANOW, &scriptMode_);
        terminal_ = false;
    }

private:
    termios scriptMode_;
    bool terminal_;
};
