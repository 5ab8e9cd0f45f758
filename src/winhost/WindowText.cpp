// The text buffer of the window: output with its control characters, the
// scroll-back, clearing and the cursor.
#include "winhost/VokMainWindow.h"

#include "base/Memory.h"

#include <cstring>

namespace {

// The characters that end a run of plain text in the output.
bool IsControl(char character) {
    switch (character) {
    case 10:
    case 13:
    case 9:
    case 8:
    case 7:
    // Listed so that 26 and 27 reach ControlCharacter, which drops them; otherwise they would be
    // stored and drawn as text.
    case 26:
    case 27: return true;
    default: return false;
    }
}

} // namespace

void VokMainWindow::EnsureLineCapacity(int32_t count) {
    if (count <= lineCapacity_)
        return;
    // The array grows with the buffer, not with a large scroll-back asked for.
    int32_t capacity = lineCapacity_ ? lineCapacity_ : 1;
    // Doubling stops above 1 << 29, so the 32-bit capacity cannot overflow.
    while (capacity < count)
        capacity = capacity > (1 << 29) ? count : capacity * 2;
    // At most 4096 spare rows: when 8193 are needed and 8192 are there, doubling gives 16384,
    // which is cut to 12289.
    if (capacity > 4096 && capacity > count + 4096)
        capacity = count + 4096;
    lines_ = static_cast<char**>(ReallocateOrDie(lines_, sizeof(char*) * capacity));
    // Null stands for an empty line, so each slot not yet in use has to carry it.
    for (int32_t row = lineCapacity_; row < capacity; ++row)
        lines_[row] = nullptr;
    lineCapacity_ = capacity;
}

// Needs at least one line. The rows behind it move up by one, but cursorRow_, topLine_ and the
// selection are left for the caller to correct.
void VokMainWindow::DiscardFirstLine() {
    FreeMemory(lines_[0]);
    memmove(lines_, lines_ + 1, sizeof(char*) * static_cast<size_t>(lineCount_ - 1));
    // After the move this slot repeats the pointer of the row before it; left there, the same line
    // could be freed twice.
    lines_[lineCount_ - 1] = nullptr;
    --lineCount_;
}

// Gives the cursor's line room for columns_ characters and a zero, so that WriteText and
// ControlCharacter can write into any cell up to the edge. TrimLine takes the spare room back when
// the cursor leaves, and so this has to run again before the next write.
void VokMainWindow::PrepareCursorLine() {
    if (cursorColumn_ > columns_)
        cursorColumn_ = columns_; // after the grid became narrower
    char*& line = Line(cursorRow_);
    size_t length = line ? strlen(line) : 0;
    if (length >= static_cast<size_t>(columns_))
        return;
    line = static_cast<char*>(ReallocateOrDie(line, static_cast<size_t>(columns_) + 1));
    memset(line + length, 0, static_cast<size_t>(columns_) + 1 - length);
    // A zero byte would end the text before the cursor, so the gap is filled with spaces: with
    // length 3 and the cursor in column 6, cells 3 to 5.
    if (static_cast<size_t>(cursorColumn_) > length)
        memset(line + length, ' ', static_cast<size_t>(cursorColumn_) - length);
}

void VokMainWindow::TrimLine() {
    char*& line = Line(cursorRow_);
    if (!line)
        return;
    size_t length = strlen(line);
    if (length == 0) {
        FreeMemory(line);
        line = nullptr;
    } else {
        line = static_cast<char*>(ReallocateOrDie(line, length + 1));
    }
}

// Moves the cursor down a row, adding a line only when it passes the last one. In a full buffer
// the first line is dropped instead and the cursor stays on the last row. The column is left to
// the caller.
void VokMainWindow::NewLine() {
    ++cursorRow_;
    if (cursorRow_ < lineCount_)
        return;
    if (lineCount_ < maximumLines_) {
        EnsureLineCapacity(lineCount_ + 1);
        lines_[lineCount_++] = nullptr;
        UpdateVerticalRange();
    } else {
        cursorRow_ = lineCount_ - 1;
        FreeMemory(lines_[0]);
        memmove(lines_, lines_ + 1, sizeof(char*) * static_cast<size_t>(lineCount_ - 1));
        // Scrolling to the end below then moves the picture up by the line
        // that went.
        if (topLine_ >= verticalRange_)
            topLine_ = verticalRange_ - 1;
        // The selection follows its text upwards. One from row 0 to row 2 becomes -1 to 1 and is
        // cut to start at row 0, column 0; one that lay wholly in row 0 is gone.
        if (selection_) {
            --selectionStartRow_;
            --selectionEndRow_;
            if (selectionStartRow_ < 0) {
                selectionStartRow_ = 0;
                selectionStartColumn_ = 0;
            }
            if (selectionEndRow_ < 0)
                ClearSelection();
        }
    }
    // In a full buffer this slot still repeats the pointer that now belongs to the row above, so
    // it is overwritten and not freed.
    lines_[cursorRow_] = nullptr;
    ScrollToEnd();
}

void VokMainWindow::ShowFirstTime() {
    if (shown_)
        return;
    shown_ = true;
    ShowWindow(window_, SW_RESTORE);
    if (columns_ < 1)
        columns_ = 1;
    if (rows_ < 1)
        rows_ = 1;
    // The buffer has to hold at least one page, or SetCursor could not reach the lower rows.
    if (maximumLines_ < rows_)
        maximumLines_ = rows_;
    SIZE size = FullWindowSize();
    ResizeKeepingCorner(size.cx, size.cy);
    UpdateWindow(window_);
}

// Counts from the cursor to the right, so WriteText calls it before advancing the cursor and a
// backspace after stepping back.
void VokMainWindow::RepaintCells(int32_t count) {
    RECT cells;
    cells.top = characterHeight_ * (cursorRow_ - topLine_);
    cells.bottom = cells.top + characterHeight_;
    cells.left = characterWidth_ * (cursorColumn_ - leftColumn_);
    cells.right = cells.left + characterWidth_ * count;
    InvalidateRect(window_, &cells, TRUE);
}

void VokMainWindow::PutCaret() {
    if (GetFocus() == window_ && window_)
        SetCaretPos(characterWidth_ * (cursorColumn_ - leftColumn_),
                    characterHeight_ * (cursorRow_ - topLine_));
}

bool VokMainWindow::WriteText(const char* text) {
    // A nested call would change the lines the outer one is working on. The false tells the caller
    // that nothing was written.
    if (writing_)
        return false;
    ShowFirstTime();
    writing_ = true;
    if (!atBottom_)
        ScrollToEnd();
    PrepareCursorLine();
    while (*text) {
        if (cursorColumn_ >= columns_) {
            TrimLine();
            NewLine();
            cursorColumn_ = 0;
            PrepareCursorLine();
            continue;
        }
        size_t run = 0;
        while (text[run] && !IsControl(text[run]))
            ++run;
        if (run) {
            // Text is written only up to the edge, and the next round wraps: with 80 columns, a
            // run of 100 from column 0 becomes 80 characters, a new line and 20 more.
            size_t room = static_cast<size_t>(columns_ - cursorColumn_);
            int32_t count = static_cast<int32_t>(run < room ? run : room);
            memcpy(Line(cursorRow_) + cursorColumn_, text, static_cast<size_t>(count));
            RepaintCells(count);
            cursorColumn_ += count;
            text += count;
            continue;
        }
        ControlCharacter(*text++);
    }
    if (cursorColumn_ >= columns_) {
        // A full line always moves the cursor to the next at once.
        TrimLine();
        NewLine();
        cursorColumn_ = 0;
        PrepareCursorLine();
    }
    writing_ = false;
    // The output left painting to do: the next statement asks the queue.
    messageWaiting_ = true;
    return true;
}

void VokMainWindow::ControlCharacter(char character) {
    switch (character) {
    case 7: MessageBeep(MB_OK); break;
    case 8:
        if (cursorColumn_ > 0) {
            --cursorColumn_;
            Line(cursorRow_)[cursorColumn_] = ' ';
            RepaintCells(1);
        } else if (cursorRow_ > 0) {
            // A backspace in column 0 steps to the last cell of the row above, so the line being
            // left gives up its spare room first.
            TrimLine();
            --cursorRow_;
            cursorColumn_ = columns_ - 1;
            char* line = Line(cursorRow_);
            if (line && strlen(line) > static_cast<size_t>(cursorColumn_)) {
                line[cursorColumn_] = ' ';
                RepaintCells(1);
            }
            // If the line above was shorter, this fills it with spaces up to the cursor: with 80
            // columns and 10 characters, cells 10 to 78, the cursor standing on 79.
            PrepareCursorLine();
        }
        break;
    case 9: {
        // The next multiple of eight to the right: column 5 goes to 8, column 8 to 16. The cells
        // crossed are overwritten with spaces, and a stop at the edge makes WriteText wrap.
        int32_t stop = (cursorColumn_ / 8 + 1) * 8;
        if (stop > columns_)
            stop = columns_;
        int32_t count = stop - cursorColumn_;
        memset(Line(cursorRow_) + cursorColumn_, ' ', static_cast<size_t>(count));
        RepaintCells(count);
        cursorColumn_ = stop;
        break;
    }
    case 10:
        TrimLine();
        NewLine();
        cursorColumn_ = 0;
        PrepareCursorLine();
        break;
    // Only the column changes, so text that follows overwrites the line. CR LF makes a single new
    // line, as the line feed returns to column 0 too.
    case 13: cursorColumn_ = 0; break;
    default: // 26 and 27 are dropped
        break;
    }
}

void VokMainWindow::ClearScreen(InterpContext*) {
    InvalidateRect(window_, nullptr, TRUE);
    // Only the last page is emptied and the scroll-back stays: with 200 lines and 25 rows, rows
    // 175 to 199.
    int32_t first = lineCount_ > rows_ ? lineCount_ - rows_ : 0;
    for (int32_t row = first; row < lineCount_; ++row) {
        FreeMemory(lines_[row]);
        lines_[row] = nullptr;
    }
    ShowFirstTime();
    TrimLine();
    if (!atBottom_)
        ScrollToEnd();
    cursorColumn_ = 0;
    cursorRow_ = topLine_ < lineCount_ ? topLine_ : lineCount_ - 1;
    PutCaret();
}

void VokMainWindow::SetCursor(InterpContext*, int32_t column, int32_t row) {
    // ScreenCursor limits both to the grid; any other caller is held to it
    // too, as a position outside would write outside the line.
    if (column < 0)
        column = 0;
    if (column > columns_ - 1)
        column = columns_ - 1;
    if (row < 0)
        row = 0;
    if (row > rows_ - 1)
        row = rows_ - 1;
    ShowFirstTime();
    TrimLine();
    // NewLine adds a line only once the cursor passes the last one, so the first rounds may do no
    // more than move it down.
    while (static_cast<uint32_t>(row) >= static_cast<uint32_t>(lineCount_)) {
        int32_t before = lineCount_;
        int32_t beforeRow = cursorRow_;
        NewLine();
        // A full buffer grows no more: the row is then its last line.
        if (lineCount_ == before && cursorRow_ == beforeRow)
            break;
    }
    if (!atBottom_)
        ScrollToEnd();
    // The row counts from the top of the view, cursorRow_ from the top of the buffer: topLine_ 40
    // and row 3 give 43.
    int32_t target = topLine_ + row;
    cursorRow_ = target < lineCount_ - 1 ? target : lineCount_ - 1;
    cursorColumn_ = column;
    PutCaret();
}

// Lines already in the buffer are neither cut nor wrapped anew. A cursor left beyond the new edge
// is brought back by PrepareCursorLine at the next output.
void VokMainWindow::SetScreenSize(InterpContext*, int32_t columns, int32_t rows) {
    columns_ = columns < 1 ? 1 : columns;
    rows_ = rows < 1 ? 1 : rows;
    if (maximumLines_ < rows_)
        maximumLines_ = rows_;
    SIZE size = FullWindowSize();
    ResizeKeepingCorner(size.cx, size.cy);
}

void VokMainWindow::SetScrollback(InterpContext*, int32_t lines) {
    // A negative count asks for no scroll-back: the page alone.
    maximumLines_ = lines < rows_ ? rows_ : lines;
    bool discarded = false;
    // Stops one below the limit, so the next NewLine can still add a line: with a limit of 100,
    // 150 lines shrink to 99.
    while (lineCount_ >= maximumLines_ && lineCount_ > 1) {
        DiscardFirstLine();
        discarded = true;
    }
    if (discarded)
        ClearSelection();
    if (cursorRow_ > lineCount_ - 1)
        cursorRow_ = lineCount_ - 1;
    // The old top line counted rows that may have moved, so the view starts from 0 and scrolls to
    // the end afresh.
    topLine_ = 0;
    UpdateScrollRanges();
    ScrollToEnd();
    InvalidateRect(window_, nullptr, TRUE);
}
