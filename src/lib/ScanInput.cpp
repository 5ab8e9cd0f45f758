// The string reader of the scan engine.
#include "lib/ScanInput.h"

#include <cstdio>

int StringScanInput::Get() {
    if (position_ >= text_.size())
        return EOF;
    return static_cast<unsigned char>(text_[position_++]);
}

void StringScanInput::Unget(int c) {
    if (position_ > 0)
        --position_;
}
