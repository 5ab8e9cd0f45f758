/*
 * Edits one line by reading keys in a loop until Enter, a break or the end of the keys. Run splits
 * each key into a character and an extended mark, lets the character filter change it, applies it
 * through Edit and then puts the cursor back with Reposition. Edit and Recall print from where the
 * cursor stands, so the stored start of the line, the position and the screen must agree after
 * each key. The history is only read here; its owner adds lines through LineHistory::Add.
 */
#include "driver/LineEditor.h"

#include "base/HostRequests.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "driver/ShellFilters.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t HistoryLimit = 500;

// The codes of the keys the editor knows, as each host gives them: scan
// codes after a 0 (the console), virtual keys (the window).
struct KeyCodes {
    // These codes overlap with characters: 75 is Left after a 0 but the letter K on its own, so
    // they count only when the key is marked extended.
    uint8_t left, right, del, up, down, home, end;
};
constexpr KeyCodes ScanCodes{75, 77, 83, 72, 80, 71, 79};
constexpr KeyCodes VirtualKeys{37, 39, 46, 38, 40, 36, 35};

constexpr uint8_t Enter = 13;
// A line feed ends the line too: on a terminal, an Enter typed ahead while a
// script runs arrives as one (the terminal's line mode turns 13 into 10),
// and Ctrl+J is the line feed key.
constexpr uint8_t LineFeed = 10;
constexpr uint8_t Backspace = 8;

bool IsPrintable(uint8_t character) { return character >= 32 && character < 127; }

// One Editor serves one line: the draft, the recalled index and the start position begin afresh
// with the next. It refers to the history without copying it, so the history must outlive it.
class Editor {
public:
    Editor(InterpContext* cx, ShellFilters* filters, const LineHistory& history)
        : cx_(cx), filters_(filters), history_(history),
          codes_(cx->screen->KeysAreVirtualKeys() ? VirtualKeys : ScanCodes) {
        // The zeros stay if the calls fill nothing in, and a column count of 0 turns Reposition
        // off. The cursor's place now, just after whatever prompt was printed, is where every full
        // redraw begins.
        int32_t columns = 0, rows = 0, column = 0, row = 0;
        GetScreenSize(cx, &columns, &rows);
        GetCursor(cx, &column, &row);
        columns_ = static_cast<uint32_t>(columns);
        rows_ = static_cast<uint32_t>(rows);
        startColumn_ = static_cast<uint32_t>(column);
        startRow_ = static_cast<uint32_t>(row);
    }

    // On false, *result is left as it was.
    bool Run(std::string* result) {
        for (;;) {
            int32_t key = ReadKey(cx_);
            if (key == NoMoreKeys)
                return false;
            if (BreakRequested()) {
                ClearBreakRequest();
                if (QuitRequested())
                    return false;
                result->clear();
                return true;
            }
            EditState state{line_, position_, 0, 0, 0};
            if (!SplitKey(key, &state.character, &state.extended))
                return false;
            state.printable = !state.extended && IsPrintable(state.character);
            // The filter sees the non-printable keys, Enter and Backspace included, and with
            // allKeys the rest too. If it sets the character to 0 the key is used up, because Edit
            // is then skipped.
            if (filters_ && !filters_->characterFilter.empty() &&
                (!state.printable || filters_->allKeys)) {
                if (FilterCharacter(filters_, &state)) {
                    line_ = state.line;
                    SetCursor(cx_, static_cast<int32_t>(startColumn_),
                              static_cast<int32_t>(startRow_));
                    // Padding to the old length blanks the tail of a line the filter shortened:
                    // with 10 characters shown and 4 left, 6 blanks follow.
                    HostPrintf(cx_, stdout, "%-*s", static_cast<int>(shown_), line_.c_str());
                    position_ = state.position;
                    Reposition();
                }
            }
            line_ = state.line;
            position_ = state.position;
            shown_ = line_.size();
            if (state.character != 0) {
                // The filter can hand back any number as the position, and inserting or erasing
                // past the end of a std::string throws.
                position_ = std::clamp<int32_t>(position_, 0, static_cast<int32_t>(line_.size()));
                if (Edit(state.character, state.extended != 0)) {
                    *result = line_;
                    return true;
                }
            }
            Reposition();
        }
    }

private:
    InterpContext* cx_;
    ShellFilters* filters_;
    const LineHistory& history_;
    KeyCodes codes_;
    uint32_t columns_, rows_, startColumn_, startRow_;
    std::string line_;
    int32_t position_ = 0;
    size_t shown_ = 0;
    // Which history line is shown: -1 for the line being typed, kept in
    // draft_ while older lines are shown.
    int32_t recalled_ = -1;
    std::string draft_;

    bool SplitKey(int32_t key, uint8_t* character, uint8_t* extended) {
        if (cx_->screen->KeysAreVirtualKeys()) {
            *character = static_cast<uint8_t>(key & 0xFF);
            *extended = key >= 256;
            return true;
        }
        if (key != 0) {
            *character = static_cast<uint8_t>(key & 0xFF);
            *extended = 0;
            return true;
        }
        // A 0 announces an extended key whose scan code is the next read: 0 and then 72 is Up. The
        // keys may also run out between the two.
        int32_t scan = ReadKey(cx_);
        if (scan == NoMoreKeys)
            return false;
        *character = static_cast<uint8_t>(scan & 0xFF);
        *extended = 1;
        return true;
    }

    // True when the line is complete.
    bool Edit(uint8_t character, bool extended) {
        auto rest = [this](size_t from) { return line_.substr(from); };
        if (extended) {
            if (character == codes_.left) {
                position_ = std::max(position_ - 1, 0);
            } else if (character == codes_.right) {
                position_ = std::min<int32_t>(position_ + 1, static_cast<int32_t>(line_.size()));
            } else if (character == codes_.del) {
                if (!line_.empty() && static_cast<size_t>(position_) < line_.size()) {
                    line_.erase(static_cast<size_t>(position_), 1);
                    std::string after = rest(static_cast<size_t>(position_));
                    // One column wider than the text left, so a blank covers the last character's
                    // old place: deleting b from abc prints c and a blank.
                    HostPrintf(cx_, stdout, "%-*s", static_cast<int>(after.size() + 1),
                               after.c_str());
                }
            } else if (character == codes_.home) {
                position_ = 0;
            } else if (character == codes_.end) {
                position_ = static_cast<int32_t>(line_.size());
            } else if (character == codes_.up) {
                // No range check is needed here or for Down, as Recall ignores a step past either
                // end.
                Recall(recalled_ + 1);
            } else if (character == codes_.down) {
                Recall(recalled_ - 1);
            }
            return false;
        }
        if (character == Enter || character == LineFeed) {
            HostPrintf(cx_, stdout, "\n");
            return true;
        }
        if (IsPrintable(character)) {
            line_.insert(static_cast<size_t>(position_), 1, static_cast<char>(character));
            // The insert moves the rest of the line right, so all of it is printed again;
            // Reposition in Run then brings the cursor back from the end.
            HostPrintf(cx_, stdout, "%s", rest(static_cast<size_t>(position_)).c_str());
            ++position_;
            ++shown_;
        } else if (character == Backspace && position_ > 0) {
            --position_;
            line_.erase(static_cast<size_t>(position_), 1);
            std::string after = rest(static_cast<size_t>(position_));
            HostPrintf(cx_, stdout, "\b%-*s", static_cast<int>(after.size() + 1), after.c_str());
        }
        return false;
    }

    // Shows history line `index` (0 the newest; -1 the line being typed)
    // in place of the line, the cursor at its end.
    void Recall(int32_t index) {
        int32_t count = static_cast<int32_t>(history_.lines.size());
        if (index < -1 || index >= count || index == recalled_)
            return;
        // Only the typed line is saved when it is left. Changes made to a recalled line are lost
        // at the next step, and the stored history keeps its text.
        if (recalled_ == -1)
            draft_ = line_;
        recalled_ = index;
        // The index counts from the newest but the vector starts with the oldest: with 3 lines,
        // index 0 is lines[2] and index 2 is lines[0].
        line_ = index == -1 ? draft_ : history_.lines[static_cast<size_t>(count - 1 - index)];
        SetCursor(cx_, static_cast<int32_t>(startColumn_), static_cast<int32_t>(startRow_));
        HostPrintf(cx_, stdout, "%-*s", static_cast<int>(std::max(shown_, line_.size())),
                   line_.c_str());
        shown_ = line_.size();
        position_ = static_cast<int32_t>(line_.size());
    }

    // The cursor to the position in the line, which may wrap over several
    // rows and may have scrolled the screen up. Without a screen (no size)
    // there is nothing to place.
    void Reposition() {
        if (columns_ == 0)
            return;
        uint32_t length = static_cast<uint32_t>(line_.size());
        uint32_t position = static_cast<uint32_t>(position_);
        if (startRow_ != 0) {
            // With 80 columns, 25 rows, a start at column 10 of row 24 and 75 characters, endRow
            // is 24 + 85 / 80 = 25, below the last row. The screen has then scrolled by one, so
            // the start becomes row 23, and it stays changed because later redraws begin there.
            uint32_t endRow = startRow_ + (startColumn_ + length) / columns_;
            while (endRow >= rows_ && startRow_ != 0) {
                --startRow_;
                --endRow;
            }
        }
        SetCursor(cx_, static_cast<int32_t>((startColumn_ + position) % columns_),
                  static_cast<int32_t>(startRow_ + (startColumn_ + position) / columns_));
    }
};

} // namespace

void LineHistory::Add(const std::string& line) {
    if (line.empty() || (!lines.empty() && lines.back() == line))
        return;
    lines.push_back(line);
    // The 501st line pushes out the oldest.
    if (lines.size() > HistoryLimit)
        lines.erase(lines.begin());
}

bool EditLine(InterpContext* cx, ShellFilters* filters, const LineHistory& history,
              std::string* line) {
    return Editor(cx, filters, history).Run(line);
}
