// Where the scan engine reads its characters: a string, or any character
// reader with one character of push-back, as the C library's streams give.
#pragma once

#include <string>

class ScanInput {
public:
    virtual ~ScanInput() = default;
    // The next character as 0..255, or EOF (-1) when input has ended.
    virtual int Get() = 0;
    // Pushes back the character just read (never EOF); at most one at a time.
    virtual void Unget(int c) = 0;
};

// Reads a copy of the text up to its zero, so that a target retyped by the
// scan may be the variable that held the text.
class StringScanInput final : public ScanInput {
public:
    explicit StringScanInput(const char* text) : text_(text) {}
    StringScanInput(const char* text, size_t length) : text_(text, length) {}
    int Get() override;
    void Unget(int c) override;
    // Characters consumed so far.
    size_t Position() const { return position_; }

private:
    std::string text_;
    size_t position_ = 0;
};

// Reads through two callbacks, for example fgetc and ungetc on a stream or
// the host's own stream reader.
class CallbackScanInput final : public ScanInput {
public:
    using GetFunction = int (*)(void* state);
    using UngetFunction = void (*)(void* state, int c);
    CallbackScanInput(GetFunction get, UngetFunction unget, void* state)
        : get_(get), unget_(unget), state_(state) {}
    int Get() override { return get_(state_); }
    void Unget(int c) override { unget_(state_, c); }

private:
    GetFunction get_;
    UngetFunction unget_;
    void* state_;
};
