// The line editor of the interactive shell: reads keys and edits one line
// on the screen, with the character filter, and walks the lines entered
// before with Up and Down.
#pragma once

#include <string>
#include <vector>

struct InterpContext;
struct ShellFilters;

// The lines entered in this shell, oldest first.
struct LineHistory {
    std::vector<std::string> lines;
    // Adds a line, unless it is empty or the same as the newest.
    void Add(const std::string& line);
};

// Reads one line. False when there is none (no more keys, or a quit); a
// break while editing gives an empty line.
bool EditLine(InterpContext* cx, ShellFilters* filters, const LineHistory& history,
              std::string* line);
