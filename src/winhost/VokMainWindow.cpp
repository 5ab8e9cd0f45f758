// The text window's life and its window procedure.
#include "winhost/VokMainWindow.h"

#include "base/HostRequests.h"
#include "base/Memory.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>

namespace {

constexpr const char* MainTitle = "Orvan for Windows NT";

// Derives the name from the instance handle, so registering, creating and unregistering agree
// without shared state. A handle of 0x400000 gives Orvan00400000, 13 characters and a zero, well
// within the 24 bytes.
void ClassName(HINSTANCE instance, char (&name)[24]) {
    snprintf(name, sizeof name, "Orvan%08lX",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(instance)));
}

// Leads from the system's plain callback to the object. The pointer given to CreateWindowExA is
// put in the window's extra bytes at WM_CREATE; messages sent before that, such as WM_NCCREATE,
// find zero there and get the default processing.
LRESULT CALLBACK ClassProcedure(HWND window, UINT message, WPARAM first, LPARAM second) {
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(second);
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* object = reinterpret_cast<VokMainWindow*>(GetWindowLongPtrA(window, 0));
    if (!object)
        return DefWindowProcA(window, message, first, second);
    return object->MainWindowProcedure(window, message, first, second);
}

} // namespace

VokMainWindow::VokMainWindow(HINSTANCE instance) : instance_(instance) {
    // The line array must exist before its first entry is set. That null entry is the one empty
    // line that lineCount_ already counts.
    EnsureLineCapacity(maximumLines_);
    lines_[0] = nullptr;
    PollEachStatement();
    LoadFontSetting();
    MeasureFont();
    columns_ = 80;
    rows_ = 25;
}

VokMainWindow::~VokMainWindow() {
    for (int32_t row = 0; row < lineCount_; ++row)
        FreeMemory(lines_[row]);
    FreeMemory(lines_);
    if (font_)
        DeleteObject(font_);
    if (backgroundBrush_)
        DeleteObject(backgroundBrush_);
    // The name is filled in only once ScriptClassName has registered the class, so an empty one
    // means there is nothing to unregister.
    if (scriptClassName_[0])
        UnregisterClassA(scriptClassName_, instance_);
}

bool VokMainWindow::RegisterWindowClass(HINSTANCE instance) {
    char name[24];
    ClassName(instance, name);
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ClassProcedure;
    // Room for the object pointer that ClassProcedure keeps at offset 0.
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "OrvanIcon");
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass) != 0;
}

void VokMainWindow::UnregisterWindowClass(HINSTANCE instance) {
    char name[24];
    ClassName(instance, name);
    UnregisterClassA(name, instance);
}

// Passing this lets WM_CREATE set window_ while CreateWindowExA is still running, so the colour
// and menu steps after it already have the window. The local handle only tells whether creation
// succeeded.
bool VokMainWindow::CreateMainWindow() {
    char name[24];
    ClassName(instance_, name);
    SIZE size = FullWindowSize();
    HWND window = CreateWindowExA(0, name, MainTitle, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                                  CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr,
                                  instance_, this);
    if (!window)
        return false;
    LoadColorSetting();
    EnableSaveSettings(false);
    return true;
}

void VokMainWindow::BeginRun() {
    ShowWindow(window_, SW_SHOWMINIMIZED);
    DragAcceptFiles(window_, TRUE);
}

// A second call does nothing, because window_ is null after the first. The handle is tested again
// before drawing, since the window may already have been destroyed.
void VokMainWindow::EndRun() {
    if (!window_)
        return;
    DragAcceptFiles(window_, FALSE);
    if (mouseCaptured_) {
        ReleaseCapture();
        mouseCaptured_ = false;
    }
    if (IsWindow(window_)) {
        // What the run wrote last is drawn before the window goes.
        UpdateWindow(window_);
        // The class outlives the brush: it gets the stock one back first.
        SetClassBackground(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DestroyWindow(window_);
    }
    window_ = nullptr;
}

void VokMainWindow::SystemCommand(WPARAM command) {
    switch (command) {
    case BreakCommand: RequestBreak(); break;
    case FontCommand: ChooseFontCommand(); break;
    case BackgroundCommand: ChooseBackgroundCommand(); break;
    case SaveSettingsCommandId: SaveSettingsCommand(); break;
    }
}

// A case that returns has consumed its message; one that breaks also lets DefWindowProcA handle
// it.
LRESULT VokMainWindow::MainWindowProcedure(HWND window, UINT message, WPARAM first, LPARAM second) {
    switch (message) {
    case WM_CREATE: {
        window_ = window;
        // FALSE yields this window's own copy of the system menu, so the added entries appear in
        // no other window.
        HMENU menu = GetSystemMenu(window, FALSE);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, BreakCommand, "Brea&k\tCtrl+Break");
        AppendMenuA(menu, MF_STRING, FontCommand, "&Font...");
        AppendMenuA(menu, MF_STRING, BackgroundCommand, "&Background...");
        AppendMenuA(menu, MF_STRING, SaveSettingsCommandId, "S&ave Settings");
        return 0;
    }
    case WM_SIZE:
        clientWidth_ = LOWORD(second);
        clientHeight_ = HIWORD(second);
        UpdateScrollRanges();
        break;
    case WM_SETFOCUS:
        // The caret is shared by the whole message queue, so it exists only while this window has
        // the focus and takes the current character size each time.
        CreateCaret(window, nullptr, characterWidth_, characterHeight_);
        PutCaret();
        ShowCaret(window);
        return 0;
    case WM_KILLFOCUS:
        HideCaret(window);
        DestroyCaret();
        return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_CLOSE:
        // The window stays until the run has ended; the entry destroys it.
        RequestQuit();
        return 0;
    // Neither maximising nor dragging can make the window larger than FullWindowSize gives.
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(second);
        SIZE size = FullWindowSize();
        info->ptMaxSize.x = info->ptMaxTrackSize.x = size.cx;
        info->ptMaxSize.y = info->ptMaxTrackSize.y = size.cy;
        break;
    }
    case WM_KEYDOWN: KeyDown(first); break;
    case WM_CHAR:
        // A code whose low byte is zero is not queued as a character; it goes to the default
        // processing.
        if ((first & 0xFF) == 0)
            break;
        Character(first, second);
        return 0;
    case WM_SYSCOMMAND:
        // The four commands have consecutive numbers, 1638 to 1641, so a range test picks them
        // out; system commands such as SC_CLOSE fall through to the default. A new command must
        // stay within these bounds and get a case in SystemCommand.
        if (first >= FontCommand && first <= BreakCommand) {
            SystemCommand(first);
            return 0;
        }
        break;
    case WM_TIMER:
        // A mouse held still sends no moves, so the timer repeats the last position to keep the
        // selection growing.
        if (first == SelectionScrollTimer && mouseCaptured_)
            ExtendSelection(lastMouseX_, lastMouseY_);
        break;
    case WM_VSCROLL: VerticalScroll(LOWORD(first), static_cast<int16_t>(HIWORD(first))); return 0;
    case WM_HSCROLL: HorizontalScroll(LOWORD(first), static_cast<int16_t>(HIWORD(first))); return 0;
    case WM_MOUSEMOVE:
        // Captured moves may lie left of or above the client area. The signed macros keep such
        // coordinates negative: a low word of 0xFFFF is -1, not 65535.
        if (mouseCaptured_)
            ExtendSelection(GET_X_LPARAM(second), GET_Y_LPARAM(second));
        break;
    case WM_LBUTTONDOWN: ButtonDown(GET_X_LPARAM(second), GET_Y_LPARAM(second)); return 0;
    case WM_LBUTTONUP: ButtonUp(GET_X_LPARAM(second), GET_Y_LPARAM(second)); return 0;
    case WM_DROPFILES: DropFiles(reinterpret_cast<HANDLE>(first)); return 0;
    }
    return DefWindowProcA(window, message, first, second);
}

// Gives 0 before the window is created and after EndRun.
uintptr_t VokMainWindow::GetScreenHandle(InterpContext*) {
    return reinterpret_cast<uintptr_t>(window_);
}
