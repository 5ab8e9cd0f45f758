// The text window of OrvanWNT: one top-level window that is the screen and
// the keyboard of every script the program runs, and the host screen object.
//
// It behaves like a scrolling text terminal: a grid of columns and rows over
// a buffer of up to maximum-lines lines, a cursor, a queue of typed keys,
// mouse selection with clipboard copy, clipboard paste and dropped files as
// typed input, a Break entry in the system menu, and a font and background
// colour the user can choose and save in the registry.
//
// Everything runs on the one interpreter thread: window messages are handled
// only while the interpreter dispatches them (before statements, while
// waiting for a key or a timer, and inside the scroll messages that output
// sends to its own window). The writing flag refuses text output re-entered
// from such a message.
#pragma once

#include "host/HostScreen.h"

#include <windows.h>

#include <cstdint>

class VokMainWindow final : public HostScreen {
public:
    static constexpr int32_t KeyQueueSize = 5000;
    static constexpr int32_t SearchPathSize = 379;

    // System-menu commands and timers of the text window.
    static constexpr UINT FontCommand = 1638;
    static constexpr UINT BackgroundCommand = 1639;
    static constexpr UINT SaveSettingsCommandId = 1640;
    static constexpr UINT BreakCommand = 1641;
    static constexpr UINT_PTR WaitTimer = 666;
    static constexpr UINT_PTR SelectionScrollTimer = 667;
    static constexpr UINT SelectionScrollPeriod = 668;

    explicit VokMainWindow(HINSTANCE instance);
    ~VokMainWindow() override;

    // Registers and unregisters the class "Orvan%08lX" of the text window.
    static bool RegisterWindowClass(HINSTANCE instance);
    static void UnregisterWindowClass(HINSTANCE instance);

    // Creates the window (minimised, not shown yet) and loads the saved
    // background colour; false if the window cannot be made.
    bool CreateMainWindow();
    // Shows the window minimised and accepts dropped files.
    void BeginRun();
    // Stops accepting files, releases the mouse and destroys the window.
    void EndRun();

    // ---- HostScreen.
    const char* ProgramName() const override { return "OrvanWNT"; }
    const char* HostConstantName() const override { return "_NTWIN_"; }
    bool CountsWrites() const override { return true; }
    bool ShowsConsoleStreams() const override { return true; }

    int VPrintf(InterpContext* cx, FILE* stream, const char* format, va_list args) override;
    int HostGetc(InterpContext* cx, FILE* stream) override;
    int HostUngetc(InterpContext* cx, int character, FILE* stream) override;
    char* HostGets(InterpContext* cx, char* buffer, int size, FILE* stream) override;
    size_t HostRead(InterpContext* cx, void* data, size_t itemSize, size_t count,
                    FILE* stream) override;
    size_t HostWrite(InterpContext* cx, const void* data, size_t itemSize, size_t count,
                     FILE* stream) override;
    void ReportError(InterpContext* cx, FILE* stream, const char* message,
                     const char* position) override;

    int32_t ReadKey(InterpContext* cx) override;
    int32_t PeekKey(InterpContext* cx) override;
    // Keys without a character come as 256 plus their virtual key.
    bool KeysAreVirtualKeys() const override { return true; }

    void GetScreenSize(InterpContext* cx, int32_t* columns, int32_t* rows) override;
    bool CanResizeScreen() const override { return true; }
    void SetScreenSize(InterpContext* cx, int32_t columns, int32_t rows) override;
    void SetScrollback(InterpContext* cx, int32_t lines) override;
    void ClearScreen(InterpContext* cx) override;
    void GetCursor(InterpContext* cx, int32_t* column, int32_t* row) override;
    void SetCursor(InterpContext* cx, int32_t column, int32_t row) override;
    uintptr_t GetScreenHandle(InterpContext* cx) override;

    bool WaitMilliseconds(InterpContext* cx, uint32_t milliseconds) override;
    void PollHost(InterpContext* cx) override;
    void RegisterHostGroups(InterpContext* cx) override;
    void ShowFatalMessage(const char* text) override;
    const char* RegistrySearchPath(InterpContext* cx) override;
    bool SearchesWindowsDirectory() const override { return true; }
    void ScriptFileStarted(InterpContext* cx, const char* path) override;
    void ScriptFileEnded(InterpContext* cx) override;

    // The text output: false when an output is already under way.
    bool WriteText(const char* text);

    LRESULT MainWindowProcedure(HWND window, UINT message, WPARAM first, LPARAM second);

    // ---- For the window group (WindowBuiltins.cpp).
    HWND MainWindow() const { return window_; }
    HINSTANCE ProgramInstance() const { return instance_; }
    // The default class of script windows, registered on first use; null
    // when it cannot be registered.
    const char* ScriptClassName();
    // Around every call of a script window function: PollHost dispatches
    // nothing while one runs.
    void EnterScriptProcedure() { ++scriptProcedureNesting_; }
    void LeaveScriptProcedure() {
        if (scriptProcedureNesting_ > 0)
            --scriptProcedureNesting_;
    }

private:
    // ---- Fields, in the order of the window's data model.
    char scriptClassName_[12] = {};
    int32_t keys_[KeyQueueSize];
    int32_t keyCount_ = 0;
    int32_t scriptProcedureNesting_ = 0;
    HWND window_ = nullptr;
    HINSTANCE instance_;
    int32_t characterWidth_ = 8;
    int32_t characterHeight_ = 16;
    int32_t clientWidth_ = 0;
    int32_t clientHeight_ = 0;
    int32_t columns_ = 80;
    int32_t rows_ = 25;
    int32_t maximumLines_ = 1000;
    int32_t lineCount_ = 1;
    int32_t cursorColumn_ = 0;
    int32_t cursorRow_ = 0;
    int32_t verticalRange_ = 0;
    int32_t horizontalRange_ = 0;
    int32_t topLine_ = 0;
    int32_t leftColumn_ = 0;
    bool atBottom_ = false;
    char** lines_ = nullptr; // lineCapacity_ entries; null is an empty line
    int32_t lineCapacity_ = 0;
    int32_t titleNesting_ = 0;
    bool selection_ = false;
    int32_t selectionStartColumn_ = 0;
    int32_t selectionStartRow_ = 0;
    int32_t selectionEndColumn_ = 0;
    int32_t selectionEndRow_ = 0;
    bool selecting_ = false;
    int32_t anchorColumn_ = 0;
    int32_t anchorRow_ = 0;
    int32_t lastColumn_ = 0;
    int32_t lastRow_ = 0;
    bool mouseCaptured_ = false;
    int32_t lastMouseX_ = 0;
    int32_t lastMouseY_ = 0;
    HFONT font_ = nullptr; // none: the system's fixed font
    LOGFONTA fontDescription_ = {};
    HBRUSH backgroundBrush_ = nullptr;
    COLORREF textColor_ = 0;
    COLORREF backgroundColor_ = RGB(255, 255, 255);
    int32_t internalLeading_ = 0;
    bool shown_ = false;
    bool writing_ = false;
    bool searchPathPending_ = true;
    char searchPath_[SearchPathSize + 1] = {};
    // The console stream registry is the base class's.

    // Whether the last poll found a message, and the statements left until
    // an idle queue is asked again.
    bool messageWaiting_ = false;
    uint32_t idlePollsSkipped_ = 0;

    // A line feed owed to the next HostGetc after a carriage return.
    static bool lineFeedPending_;

    // ---- Text buffer (WindowText.cpp).
    char*& Line(int32_t row) { return lines_[row]; }
    void EnsureLineCapacity(int32_t count);
    void DiscardFirstLine();
    void PrepareCursorLine();
    void TrimLine();
    void NewLine();
    void ShowFirstTime();
    void RepaintCells(int32_t count);
    void ControlCharacter(char character);
    void PutCaret();

    // ---- View (WindowView.cpp).
    void MeasureFont();
    SIZE FullWindowSize() const;
    void ResizeKeepingCorner(int32_t width, int32_t height);
    void UpdateScrollRanges();
    void UpdateVerticalRange();
    void VerticalScroll(int action, int32_t thumb);
    void HorizontalScroll(int action, int32_t thumb);
    void ScrollToEnd() { VerticalScroll(SB_BOTTOM, 0); }
    void Paint();
    void InvalidateRows(int32_t fromRow, int32_t toRow);

    // ---- Keyboard, mouse, clipboard (WindowInput.cpp).
    void QueueKey(int32_t code, int32_t repeat);
    void KeyDown(WPARAM virtualKey);
    void Character(WPARAM code, LPARAM flags);
    void PointToCell(int32_t x, int32_t y, int32_t* column, int32_t* row) const;
    void ButtonDown(int32_t x, int32_t y);
    void ButtonUp(int32_t x, int32_t y);
    void ExtendSelection(int32_t x, int32_t y);
    void ClearSelection();
    void CopySelection();
    void PasteClipboard();
    void DropFiles(HANDLE drop);

    // ---- Settings (WindowSettings.cpp).
    void LoadFontSetting();
    void LoadColorSetting();
    void ChooseFontCommand();
    void ChooseBackgroundCommand();
    void SaveSettingsCommand();
    void EnableSaveSettings(bool enable);
    void SetClassBackground(HBRUSH brush);
    void SystemCommand(WPARAM command);
};
