// Keys, mouse selection, the clipboard and dropped files: everything the
// user gives the window becomes keys in its queue or text on the clipboard.
#include "winhost/VokMainWindow.h"

#include "base/HostRequests.h"

#include <shellapi.h>

#include <cstring>
#include <string>

namespace {

// Turns key presses, typed characters, pasted text and dropped file names into codes in keys_, and
// mouse drags into a selection that can be copied as CF_TEXT. The sources of keys meet in
// QueueKey, which bounds the queue. A drag runs from ButtonDown, which fixes the anchor cell,
// through ExtendSelection, which scrolls and orders the end points, to ButtonUp, which ends the
// capture. The selection is kept in buffer rows and columns, with topLine_ and leftColumn_ added
// in, so scrolling does not disturb it.
bool Held(int virtualKey) { return GetKeyState(virtualKey) < 0; }

} // namespace

// Codes that find the queue full are dropped without notice, so a paste longer than the free room
// keeps its beginning and loses the rest.
void VokMainWindow::QueueKey(int32_t code, int32_t repeat) {
    for (int32_t i = 0; i < repeat && keyCount_ < KeyQueueSize; ++i)
        keys_[keyCount_++] = code;
}

void VokMainWindow::KeyDown(WPARAM virtualKey) {
    bool control = Held(VK_CONTROL);
    if ((control && virtualKey == 'V') || (Held(VK_SHIFT) && virtualKey == VK_INSERT)) {
        PasteClipboard();
    } else if (selection_ && control &&
               (virtualKey == 'C' || virtualKey == 'X' || virtualKey == VK_INSERT)) {
        CopySelection();
        // Cutting takes away the highlight alone; the text stays in the buffer.
        if (virtualKey == 'X')
            ClearSelection();
    } else if ((virtualKey >= 33 && virtualKey <= 46) || (virtualKey >= 112 && virtualKey <= 127)) {
        // Keys without a character get codes above the byte range: VK_LEFT (37) becomes 293 and
        // VK_F1 (112) becomes 368.
        QueueKey(256 + static_cast<int32_t>(virtualKey), 1);
    }
}

void VokMainWindow::Character(WPARAM code, LPARAM flags) {
    ClearSelection();
    int32_t key = static_cast<int32_t>(code & 0xFF);
    int32_t scanCode = static_cast<int32_t>((flags >> 16) & 0xFF);
    // Ctrl+C yields character 3 as well; the scan code tells the two apart.
    if (key == 3 && scanCode == 70)
        RequestBreak(); // Ctrl+Break; the key is queued all the same
    // Shift+Tab arrives as a plain 9. It becomes 256 + 9, the form KeyDown gives to keys without a
    // character.
    if (key == 9 && Held(VK_SHIFT))
        key = 265;
    // The low 16 bits hold the repeat count, as one message may stand for several presses of a
    // held key.
    QueueKey(key, static_cast<int32_t>(flags & 0xFFFF));
}

void VokMainWindow::PointToCell(int32_t x, int32_t y, int32_t* column, int32_t* row) const {
    *row = (y - internalLeading_ + characterHeight_ / 2 - 1) / characterHeight_ + topLine_;
    *column = x / characterWidth_ + leftColumn_;
}

void VokMainWindow::ButtonDown(int32_t x, int32_t y) {
    ClearSelection();
    // With the capture, mouse messages keep coming after the pointer leaves the window, so
    // ExtendSelection can see coordinates outside it and scroll.
    SetCapture(window_);
    mouseCaptured_ = true;
    PointToCell(x, y, &anchorColumn_, &anchorRow_);
    selecting_ = true;
    lastColumn_ = anchorColumn_;
    lastRow_ = anchorRow_;
}

void VokMainWindow::ButtonUp(int32_t x, int32_t y) {
    // ClearSelection may have ended the drag already, for instance when a character was typed with
    // the button down.
    if (!mouseCaptured_)
        return;
    ExtendSelection(x, y);
    ReleaseCapture();
    mouseCaptured_ = false;
    selecting_ = false;
    KillTimer(window_, SelectionScrollTimer);
}

void VokMainWindow::ExtendSelection(int32_t x, int32_t y) {
    lastMouseX_ = x;
    lastMouseY_ = y;
    int32_t top = topLine_;
    int32_t left = leftColumn_;
    if (y < 0)
        SendMessageA(window_, WM_VSCROLL, SB_LINEUP, 0);
    if (y >= clientHeight_)
        SendMessageA(window_, WM_VSCROLL, SB_LINEDOWN, 0);
    if (x < 0)
        SendMessageA(window_, WM_HSCROLL, SB_LINELEFT, 0);
    if (x >= clientWidth_)
        SendMessageA(window_, WM_HSCROLL, SB_LINERIGHT, 0);
    // Set only when a scroll really moved the view: a pointer held still outside the window sends
    // no further mouse messages that could repeat the scroll.
    if (top != topLine_ || left != leftColumn_)
        SetTimer(window_, SelectionScrollTimer, SelectionScrollPeriod, nullptr);
    if (x < 0)
        x = 0;
    // The limit is clientWidth_ itself, not one less: the end column is exclusive and must be able
    // to lie behind the last visible cell.
    if (x > clientWidth_)
        x = clientWidth_;
    if (y < 0)
        y = 0;
    if (y > clientHeight_)
        y = clientHeight_;
    int32_t column, row;
    PointToCell(x, y, &column, &row);
    // The start is kept before the end in reading order, whichever way the mouse went: anchor row
    // 5, column 3 dragged to row 4, column 10 starts at (4, 10) and ends at (5, 3). Paint and
    // CopySelection rely on this.
    if (row < anchorRow_ || (row == anchorRow_ && column < anchorColumn_)) {
        selectionStartColumn_ = column;
        selectionStartRow_ = row;
        selectionEndColumn_ = anchorColumn_;
        selectionEndRow_ = anchorRow_;
    } else {
        selectionStartColumn_ = anchorColumn_;
        selectionStartRow_ = anchorRow_;
        selectionEndColumn_ = column;
        selectionEndRow_ = row;
    }
    selection_ = true;
    // Whole rows between the two points: the cells whose highlight changed
    // lie among them.
    InvalidateRows(lastRow_, row);
    lastColumn_ = column;
    lastRow_ = row;
}

void VokMainWindow::ClearSelection() {
    if (mouseCaptured_) {
        ReleaseCapture();
        mouseCaptured_ = false;
    }
    if (selection_) {
        InvalidateRows(selectionStartRow_, selectionEndRow_);
        selection_ = false;
    }
}

void VokMainWindow::CopySelection() {
    std::string text;
    for (int32_t row = selectionStartRow_; row <= selectionEndRow_ && row < lineCount_; ++row) {
        if (row < 0)
            continue;
        int32_t first = row == selectionStartRow_ ? selectionStartColumn_ : 0;
        int32_t limit = row == selectionEndRow_ ? selectionEndColumn_ : columns_;
        if (limit <= first)
            continue;
        const char* line = lines_[row];
        int32_t length = line ? static_cast<int32_t>(strlen(line)) : 0;
        // A row filled up to limit gets no line break, so a line that the output wrapped at
        // columns_ is joined again in the copy. With 80 columns, a middle row of 80 characters
        // runs on into the next, while one of 20 ends in CR LF.
        if (length >= limit) {
            text.append(line + first, static_cast<size_t>(limit - first));
        } else {
            if (length > first)
                text.append(line + first, static_cast<size_t>(length - first));
            text.append("\r\n");
        }
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block)
        return;
    auto* bytes = static_cast<char*>(GlobalLock(block));
    memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(window_)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // Once the clipboard accepts the block, the system owns it; it is freed here only after a
    // refusal.
    if (!SetClipboardData(CF_TEXT, block))
        GlobalFree(block);
    CloseClipboard();
}

void VokMainWindow::PasteClipboard() {
    if (!OpenClipboard(window_))
        return;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (auto* bytes = static_cast<const unsigned char*>(GlobalLock(data))) {
            SIZE_T size = GlobalSize(data);
            // Both the block's size and a zero byte end the loop, since the text comes from
            // another program. A line end arrives as the two keys 13 and 10.
            for (SIZE_T i = 0; i < size && bytes[i]; ++i)
                QueueKey(bytes[i], 1);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
}

void VokMainWindow::DropFiles(HANDLE dropHandle) {
    auto drop = static_cast<HDROP>(dropHandle);
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char name[520];
        if (!DragQueryFileA(drop, i, name, sizeof name))
            name[0] = 0;
        if (i > 0 && name[0])
            QueueKey(' ', 1);
        for (const char* c = name; *c; ++c)
            QueueKey(static_cast<unsigned char>(*c), 1);
    }
    DragFinish(drop);
}
