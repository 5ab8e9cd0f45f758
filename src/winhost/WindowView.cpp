// What the window shows of its buffer: the font's cell, the window's size for
// the grid, scrolling and painting.
#include "winhost/VokMainWindow.h"

#include <climits>
#include <cstring>

// Maps the text buffer onto the window: measures the font's cell, derives the window size and the
// scroll ranges from it, scrolls and paints. The cell size is the unit of the other calculations,
// so after a font change measuring comes first, then the window size, then UpdateScrollRanges.
// topLine_ and leftColumn_ name the buffer cell in the window's top left corner; scrolling moves
// them within verticalRange_ and horizontalRange_ and shifts the pixels, and Paint fills in what
// was uncovered. The cell height leaves out the font's internal leading, which Paint makes up for
// by drawing the text that much higher.
void VokMainWindow::MeasureFont() {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    HGDIOBJ old =
        SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRICA metrics;
    if (GetTextMetricsA(dc, &metrics)) {
        // Width and height are divisors in the scrolling and painting code, so neither may fall
        // below 1. If the metrics cannot be read, the earlier values stay.
        characterWidth_ = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 1;
        internalLeading_ = metrics.tmInternalLeading;
        // Rows stand closer than the font's full height: 16 with an internal leading of 3 puts
        // them 13 pixels apart.
        int32_t height = metrics.tmHeight - metrics.tmInternalLeading;
        characterHeight_ = height > 0 ? height : 1;
    }
    SelectObject(dc, old);
    ReleaseDC(desktop, dc);
}

// The outer size at which the whole grid shows. The width allows for the vertical scroll bar, but
// the height for no horizontal one, since at full width there is nothing to scroll sideways.
SIZE VokMainWindow::FullWindowSize() const {
    // Sixteen-bit arithmetic, as the window manager's sizes are.
    int16_t width =
        static_cast<int16_t>(columns_ * characterWidth_ + 2 * GetSystemMetrics(SM_CXFRAME) +
                             GetSystemMetrics(SM_CXVSCROLL));
    int16_t height =
        static_cast<int16_t>(rows_ * characterHeight_ + 2 * GetSystemMetrics(SM_CYFRAME) +
                             GetSystemMetrics(SM_CYCAPTION));
    return SIZE{width, height};
}

void VokMainWindow::ResizeKeepingCorner(int32_t width, int32_t height) {
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void VokMainWindow::UpdateVerticalRange() {
    int32_t visible = clientHeight_ / characterHeight_;
    // The greatest value topLine_ may take: 100 lines with 25 visible give 75, so the last page
    // shows rows 75 to 99. It is 0 when everything fits.
    verticalRange_ = lineCount_ - visible > 0 ? lineCount_ - visible : 0;
    if (topLine_ > verticalRange_)
        topLine_ = verticalRange_;
    // The bar is not redrawn here; that is left to a later SetScrollPos, so growing output does
    // not redraw it twice.
    SetScrollRange(window_, SB_VERT, 0, verticalRange_, FALSE);
}

void VokMainWindow::UpdateScrollRanges() {
    // The range has to be set before the position, because SetScrollPos limits the position to the
    // range in force.
    UpdateVerticalRange();
    SetScrollPos(window_, SB_VERT, topLine_, TRUE);
    int32_t visible = clientWidth_ / characterWidth_;
    horizontalRange_ = columns_ - visible > 0 ? columns_ - visible : 0;
    if (leftColumn_ > horizontalRange_)
        leftColumn_ = horizontalRange_;
    SetScrollRange(window_, SB_HORZ, 0, horizontalRange_, FALSE);
    SetScrollPos(window_, SB_HORZ, leftColumn_, TRUE);
}

namespace {

// The thumb position of a drag, in full 32 bits (the message carries 16).
int32_t TrackPosition(HWND window, int bar, int32_t fallback) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    return GetScrollInfo(window, bar, &info) ? info.nTrackPos : fallback;
}

} // namespace

void VokMainWindow::VerticalScroll(int action, int32_t thumb) {
    bool wasAtBottom = atBottom_;
    // Any action but SB_BOTTOM ends the state of being at the bottom, even one that moves nothing.
    // WriteText reads the flag to see whether it must scroll to the end first.
    atBottom_ = false;
    int32_t page = characterHeight_ ? clientHeight_ / characterHeight_ : 1;
    if (page < 1)
        page = 1;
    int32_t delta = 0;
    switch (action) {
    case SB_LINEUP: delta = -1; break;
    case SB_LINEDOWN: delta = 1; break;
    case SB_PAGEUP: delta = -page; break;
    case SB_PAGEDOWN: delta = page; break;
    case SB_THUMBTRACK: delta = TrackPosition(window_, SB_VERT, thumb) - topLine_; break;
    case SB_TOP: delta = -topLine_; break;
    case SB_BOTTOM:
        delta = verticalRange_ - topLine_;
        atBottom_ = verticalRange_ != 0;
        break;
    }
    // The step is cut, not refused, at the ends: from topLine_ 70 with a range of 75, a page of 24
    // moves by 5.
    if (topLine_ + delta > verticalRange_)
        delta = verticalRange_ - topLine_;
    if (topLine_ + delta < 0)
        delta = -topLine_;
    if (delta == 0)
        return;
    // topLine_ must hold its new value before Paint draws the strip that ScrollWindow uncovers.
    // The pixels move against the view: a delta of 1 shifts them up by one cell.
    topLine_ += delta;
    ScrollWindow(window_, 0, -delta * characterHeight_, nullptr, nullptr);
    // Output that keeps the view at the bottom leaves the bar alone: it
    // would flicker with every line.
    SetScrollPos(window_, SB_VERT, topLine_, !(wasAtBottom && atBottom_));
}

void VokMainWindow::HorizontalScroll(int action, int32_t thumb) {
    int32_t delta = 0;
    switch (action) {
    case SB_LINELEFT: delta = -1; break;
    case SB_LINERIGHT: delta = 1; break;
    case SB_PAGELEFT: delta = -8; break;
    case SB_PAGERIGHT: delta = 8; break;
    case SB_THUMBTRACK: delta = TrackPosition(window_, SB_HORZ, thumb) - leftColumn_; break;
    }
    if (leftColumn_ + delta > horizontalRange_)
        delta = horizontalRange_ - leftColumn_;
    if (leftColumn_ + delta < 0)
        delta = -leftColumn_;
    if (delta == 0)
        return;
    leftColumn_ += delta;
    ScrollWindow(window_, -delta * characterWidth_, 0, nullptr, nullptr);
    SetScrollPos(window_, SB_HORZ, leftColumn_, TRUE);
    UpdateWindow(window_);
}

void VokMainWindow::InvalidateRows(int32_t fromRow, int32_t toRow) {
    // The rows may come in either order, as ExtendSelection passes the previous and the new row of
    // a drag that can go up or down.
    if (fromRow > toRow) {
        int32_t swap = fromRow;
        fromRow = toRow;
        toRow = swap;
    }
    RECT rows;
    rows.left = 0;
    rows.right = clientWidth_;
    rows.top = characterHeight_ * (fromRow - topLine_);
    // The 1 makes toRow inclusive: rows 3 to 5 with topLine_ 0 and a height of 12 cover the pixels
    // from 36 to 72.
    rows.bottom = characterHeight_ * (toRow - topLine_ + 1);
    InvalidateRect(window_, &rows, TRUE);
}

void VokMainWindow::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    // The text is drawn higher than its cell by the internal leading, so an opaque background
    // would wipe the lower part of the row above.
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old;
    if (font_) {
        old = SelectObject(dc, font_);
        SetTextColor(dc, textColor_);
    } else {
        old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    }
    const RECT& area = paint.rcPaint;
    int32_t firstLine = area.top / characterHeight_ + topLine_;
    if (firstLine < 0)
        firstLine = 0;
    // The first line is rounded down and the end rounded up, so rows touched in part are drawn
    // too. With a height of 12, topLine_ 10 and an area from 30 to 50, rows 12, 13 and 14 are
    // painted.
    int32_t endLine = (area.bottom + characterHeight_ - 1) / characterHeight_ + topLine_;
    if (endLine > lineCount_)
        endLine = lineCount_;
    int32_t firstColumn = area.left / characterWidth_ + leftColumn_;
    if (firstColumn < 0)
        firstColumn = 0;
    int32_t endColumn = (area.right + characterWidth_ - 1) / characterWidth_ + leftColumn_;
    if (endColumn > columns_)
        endColumn = columns_;

    for (int32_t row = firstLine; row < endLine; ++row) {
        const char* text = lines_[row];
        int32_t length = text ? static_cast<int32_t>(strlen(text)) : 0;
        if (length <= firstColumn)
            continue;
        int32_t y = characterHeight_ * (row - topLine_) - internalLeading_;
        int32_t end = length < endColumn ? length : endColumn;
        int32_t x = characterWidth_ * (firstColumn - leftColumn_);
        int32_t column = firstColumn;
        while (column < end) {
            // Spaces at the start of a piece need no drawing, as the background is already erased;
            // only x moves on.
            if (text[column] == ' ') {
                ++column;
                x += characterWidth_;
                continue;
            }
            // A piece runs until two spaces in a row, so single ones do not cost a further call:
            // "ab cd  ef" is drawn as "ab cd" and "ef". Each piece starts on the grid again.
            int32_t pieceEnd = column + 1;
            while (pieceEnd < end &&
                   !(text[pieceEnd] == ' ' && pieceEnd + 1 < end && text[pieceEnd + 1] == ' '))
                ++pieceEnd;
            TextOutA(dc, x, y, text + column, pieceEnd - column);
            x += characterWidth_ * (pieceEnd - column);
            column = pieceEnd;
        }
        if (selection_ && row >= selectionStartRow_ && row <= selectionEndRow_) {
            int32_t from = row == selectionStartRow_ ? selectionStartColumn_ : 0;
            if (from < firstColumn)
                from = firstColumn;
            // Rows before the last are selected to their end. The next test cuts this to the
            // text's length, so no highlight appears behind the text.
            int32_t to = row == selectionEndRow_ ? selectionEndColumn_ : INT_MAX;
            if (to > length)
                to = length;
            if (from < to) {
                RECT cells;
                cells.top = y + internalLeading_;
                cells.bottom = cells.top + characterHeight_;
                cells.left = characterWidth_ * (from - leftColumn_);
                cells.right = characterWidth_ * (to - leftColumn_);
                // Inverting twice would undo the highlight. It holds because BeginPaint limits
                // drawing to the invalid area, where the cells have just been erased and drawn
                // afresh.
                InvertRect(dc, &cells);
            }
        }
    }
    // The font must be out of the device context before EndPaint, so that ChooseFontCommand can
    // delete it later.
    SelectObject(dc, old);
    EndPaint(window_, &paint);
    // Scrolling changes where the cursor's cell lies in the window, so the caret is placed anew
    // after each painting.
    PutCaret();
}
