#include "conhost/ConsoleHost.h"

#include "conhost/ConsoleDevice.h"
#include "core/api/Builtin.h"
#include "lib/EnvironmentBuiltins.h"
#include "lib/ScreenBuiltins.h"
#include "lib/WindowListBuiltin.h"

ConsoleHost::ConsoleHost() { DeviceSilenceTyping(); }

ConsoleHost::~ConsoleHost() { DeviceRestoreInput(); }

namespace {

// Echo on around a read of standard input, when the read may wait for the
// terminal (stdio holds nothing it could give at once).
class EchoWhileReading {
public:
    explicit EchoWhileReading(FILE* stream) : on_(stream == stdin) {
        if (on_)
            DeviceEchoTyping(true);
    }
    ~EchoWhileReading() {
        if (on_)
            DeviceEchoTyping(false);
    }
    EchoWhileReading(const EchoWhileReading&) = delete;
    EchoWhileReading& operator=(const EchoWhileReading&) = delete;

private:
    bool on_;
};

} // namespace

int ConsoleHost::HostGetc(InterpContext* cx, FILE* stream) {
    EchoWhileReading echo(stream);
    return HostScreen::HostGetc(cx, stream);
}

char* ConsoleHost::HostGets(InterpContext* cx, char* buffer, int size, FILE* stream) {
    EchoWhileReading echo(stream);
    return HostScreen::HostGets(cx, buffer, size, stream);
}

size_t ConsoleHost::HostRead(InterpContext* cx, void* data, size_t itemSize, size_t count,
                             FILE* stream) {
    EchoWhileReading echo(stream);
    return HostScreen::HostRead(cx, data, itemSize, count, stream);
}

int ConsoleHost::VPrintf(InterpContext*, FILE* stream, const char* format, va_list args) {
    int written = vfprintf(stream, format, args);
    if (stream == stdout || stream == stderr)
        fflush(stream);
    return written;
}

size_t ConsoleHost::HostWrite(InterpContext*, const void* data, size_t itemSize, size_t count,
                              FILE* stream) {
    size_t written = fwrite(data, itemSize, count, stream);
    if (stream == stdout || stream == stderr)
        fflush(stream);
    return written;
}

bool ConsoleHost::TakePendingCode(int32_t* code) {
    if (nextCode_ >= codeCount_) {
        if (repeatsLeft_ == 0)
            return false;
        --repeatsLeft_;
        nextCode_ = 0;
    }
    *code = codes_[nextCode_++];
    return true;
}

int32_t ConsoleHost::ReadKey(InterpContext*) {
    int32_t code = NoMoreKeys;
    if (TakePendingCode(&code))
        return code;
    ConsoleKey key;
    if (!DeviceReadKey(&key))
        return NoMoreKeys;
    codes_[0] = key.codes[0];
    codes_[1] = key.codes[1];
    codeCount_ = key.codeCount;
    nextCode_ = 0;
    repeatsLeft_ = key.repeats - 1;
    (void)TakePendingCode(&code);
    return code;
}

int32_t ConsoleHost::ReadKeyEcho(InterpContext* cx) {
    // Only a character is echoed: neither half of a 0-and-scan-code pair
    // stands for one.
    int32_t key = ReadKey(cx);
    if (key != NoMoreKeys && codeCount_ == 1)
        DeviceEcho(static_cast<unsigned char>(key));
    return key;
}

int32_t ConsoleHost::PeekKey(InterpContext*) {
    if (nextCode_ < codeCount_ || repeatsLeft_ > 0)
        return 1;
    return DeviceKeyWaiting() ? 1 : 0;
}

bool ConsoleHost::KeysAreTyped(InterpContext*) { return DeviceInteractive(); }

void ConsoleHost::GetScreenSize(InterpContext*, int32_t* columns, int32_t* rows) {
    DeviceScreenSize(columns, rows);
}

void ConsoleHost::ClearScreen(InterpContext*) { DeviceClearScreen(); }

void ConsoleHost::GetCursor(InterpContext*, int32_t* column, int32_t* row) {
    DeviceGetCursor(column, row);
}

void ConsoleHost::SetCursor(InterpContext*, int32_t column, int32_t row) {
    DeviceSetCursor(column, row);
}

uintptr_t ConsoleHost::GetScreenHandle(InterpContext*) { return DeviceWindowHandle(); }

bool ConsoleHost::WaitMilliseconds(InterpContext*, uint32_t milliseconds) {
    DeviceSleep(milliseconds);
    return true;
}

void ConsoleHost::ShowFatalMessage(const char* text) {
    DeviceRestoreInput();
    fprintf(stderr, "\a\a%s\n", text);
    fflush(stderr);
    // Without someone to press a key (input from a pipe or a file) there is
    // nothing to wait for, and a byte of the input must not be eaten.
    if (DeviceInteractive())
        (void)ReadKey(nullptr);
}

namespace {

// What the console adds to the system group: the console window's handle,
// the environment update file and the list of windows.
constexpr BuiltinEntry ConsoleSystemBuiltins[] = {
    {"ScreenHandle", BuiltinScreenHandle, 0, 0},
    {"ESet", BuiltinESet, 1, 1},
    {"WindowList", BuiltinWindowList, 0, 1},
    {nullptr, nullptr, 0, 0},
};

} // namespace

void ConsoleHost::RegisterHostGroups(InterpContext* cx) {
    RegisterGroup(cx, ConsoleSystemBuiltins, nullptr, nullptr);
}
