// The host screen operations of the text window: console streams, keys,
// waits, the title and the error boxes.
#include "winhost/VokMainWindow.h"

#include "base/Memory.h"
#include "core/api/Builtin.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/frontend/CommandLine.h"
#include "winhost/SettingsKey.h"
#include "winhost/WindowBuiltins.h"

#include <cstdio>
#include <cstring>
#include <string>

bool VokMainWindow::lineFeedPending_ = false;

namespace {

// Formatted console output fits here; longer output is formatted again into
// a buffer of its own size, so that none of it is lost.
constexpr size_t ConsoleBufferSize = 1500;

constexpr const char* MainTitle = "Orvan for Windows NT";

constexpr uint32_t IdlePollInterval = 1024;

bool Stopped(InterpContext* cx) { return cx && cx->runState != RunState::Normal; }

// Formats into [small], or into [large] when it does not fit; returns the
// text and sets [length] to its length.
const char* Format(char (&small)[ConsoleBufferSize], std::string* large, int* length,
                   const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    *length = vsnprintf(small, sizeof small, format, args);
    if (*length < 0) {
        *length = 0;
        small[0] = 0;
    } else if (static_cast<size_t>(*length) >= sizeof small) {
        large->resize(static_cast<size_t>(*length) + 1);
        vsnprintf(large->data(), large->size(), format, again);
        va_end(again);
        return large->c_str();
    }
    va_end(again);
    return small;
}

} // namespace

int VokMainWindow::VPrintf(InterpContext*, FILE* stream, const char* format, va_list args) {
    if (!Streams().IsConsoleStream(stream))
        return vfprintf(stream, format, args);
    char small[ConsoleBufferSize];
    std::string large;
    int length;
    const char* text = Format(small, &large, &length, format, args);
    if (stream == stderr) {
        // Every write to the error stream is a box of its own.
        MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return length;
    }
    return WriteText(text) ? length : 0;
}

void VokMainWindow::ReportError(InterpContext* cx, FILE* stream, const char* message,
                                const char* position) {
    // One box for the message and one for the position line.
    if (message)
        Printf(cx, stream, "%s", message);
    if (position)
        Printf(cx, stream, "%s", position);
}

int VokMainWindow::HostGetc(InterpContext* cx, FILE* stream) {
    if (!Streams().IsConsoleStream(stream))
        return HostScreen::HostGetc(cx, stream);
    int character;
    if (lineFeedPending_) {
        lineFeedPending_ = false;
        character = 10;
    } else {
        character = ReadKey(cx);
        if (character == 13)
            lineFeedPending_ = true;
        else if (character == 26)
            character = -1;
    }
    if (character != -1)
        Printf(cx, stdout, "%c", character & 0xFF);
    return character;
}

int VokMainWindow::HostUngetc(InterpContext* cx, int character, FILE* stream) {
    if (!Streams().IsConsoleStream(stream))
        return HostScreen::HostUngetc(cx, character, stream);
    // As the C library's ungetc: the end of input cannot be put back.
    if (character == 13 || character == -1)
        return character;
    if (keyCount_ == KeyQueueSize)
        --keyCount_;
    memmove(keys_ + 1, keys_, sizeof keys_[0] * static_cast<size_t>(keyCount_));
    keys_[0] = character;
    ++keyCount_;
    return character;
}

char* VokMainWindow::HostGets(InterpContext* cx, char* buffer, int size, FILE* stream) {
    if (!Streams().IsConsoleStream(stream))
        return HostScreen::HostGets(cx, buffer, size, stream);
    if (size <= 0)
        return nullptr;
    int stored = 0;
    bool any = false;
    while (stored < size - 1) {
        int character = HostGetc(cx, stdin);
        if (character == -1)
            break;
        any = true;
        if (character == 13)
            continue;
        if (character == 8) {
            // The echo has blanked the last character on the screen; the
            // line forgets it too.
            if (stored > 0)
                --stored;
            continue;
        }
        buffer[stored++] = static_cast<char>(character);
        if (character == 10)
            break;
    }
    if (!any)
        return nullptr;
    buffer[stored] = 0;
    return buffer;
}

size_t VokMainWindow::HostRead(InterpContext* cx, void* data, size_t itemSize, size_t count,
                               FILE* stream) {
    if (!Streams().IsConsoleStream(stream))
        return HostScreen::HostRead(cx, data, itemSize, count, stream);
    return ReadThroughGetc(cx, data, itemSize, count, stream);
}

size_t VokMainWindow::HostWrite(InterpContext* cx, const void* data, size_t itemSize, size_t count,
                                FILE* stream) {
    if (!Streams().IsConsoleStream(stream))
        return HostScreen::HostWrite(cx, data, itemSize, count, stream);
    return WriteThroughPrintf(cx, data, itemSize, count, stream);
}

int32_t VokMainWindow::ReadKey(InterpContext* cx) {
    while (keyCount_ == 0) {
        if (QuitRequested() || Stopped(cx))
            return NoMoreKeys;
        MSG message;
        if (GetMessageA(&message, nullptr, 0, 0) <= 0)
            return NoMoreKeys;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    int32_t key = keys_[0];
    --keyCount_;
    memmove(keys_, keys_ + 1, sizeof keys_[0] * static_cast<size_t>(keyCount_));
    return key;
}

int32_t VokMainWindow::PeekKey(InterpContext*) { return keyCount_ ? keys_[0] : 0; }

bool VokMainWindow::WaitMilliseconds(InterpContext* cx, uint32_t milliseconds) {
    if (!SetTimer(window_, WaitTimer, milliseconds, nullptr))
        return RaiseError(cx, ErrorNumber::SuspendTimer);
    for (;;) {
        if (Stopped(cx) || TakeBreakRequest() || QuitRequested())
            break;
        MSG message;
        if (GetMessageA(&message, nullptr, 0, 0) <= 0)
            break;
        bool ours =
            message.message == WM_TIMER && message.hwnd == window_ && message.wParam == WaitTimer;
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (ours)
            break;
    }
    // A timer left running would end the next wait at once.
    KillTimer(window_, WaitTimer);
    return true;
}

void VokMainWindow::PollHost(InterpContext*) {
    if (scriptProcedureNesting_ != 0)
        return;
    // Asking the queue is a call into the system (a server round trip under
    // Wine) and this runs before every statement: while messages come, one
    // is taken per statement; once the queue was empty, it is asked again
    // only every IdlePollInterval statements (well under a millisecond).
    if (!messageWaiting_ && ++idlePollsSkipped_ < IdlePollInterval)
        return;
    idlePollsSkipped_ = 0;
    MSG message;
    messageWaiting_ = PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    if (messageWaiting_) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void VokMainWindow::RegisterHostGroups(InterpContext* cx) {
    // The window group's procedures are declared with these conventions;
    // they are the system group's values once more.
    DefineConstant(cx, "CDECL", 55);
    DefineConstant(cx, "PASCAL", 77);
    RegisterWindowGroup(cx);
}

void VokMainWindow::ShowFatalMessage(const char* text) {
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

const char* VokMainWindow::RegistrySearchPath(InterpContext*) {
    if (searchPathPending_) {
        searchPathPending_ = false;
        if (!ReadSetting("VOKPATH", searchPath_, SearchPathSize))
            searchPath_[0] = 0;
    }
    return searchPath_[0] ? searchPath_ : nullptr;
}

void VokMainWindow::ScriptFileStarted(InterpContext*, const char* path) {
    if (titleNesting_++ != 0)
        return;
    FileSpec spec = SplitFileSpec(path);
    std::string title = "Orvan - ";
    title.append(spec.name, spec.nameLength);
    SetWindowTextA(window_, title.c_str());
}

void VokMainWindow::ScriptFileEnded(InterpContext*) {
    if (--titleNesting_ == 0)
        SetWindowTextA(window_, MainTitle);
}

void VokMainWindow::GetScreenSize(InterpContext*, int32_t* columns, int32_t* rows) {
    *columns = columns_;
    *rows = rows_;
}

void VokMainWindow::GetCursor(InterpContext*, int32_t* column, int32_t* row) {
    *column = cursorColumn_;
    *row = cursorRow_ - topLine_;
}
