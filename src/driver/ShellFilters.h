// The hooks of the interactive shell: a command filter that may rewrite each
// finished line, and a character filter that sees the keys while a line is
// edited. Scripts install them with ShellFilterCommand and
// ShellFilterCharacter, builtins that exist only in runs started from the
// shell.
#pragma once

#include <cstdint>
#include <string>

struct InterpContext;

// The filters of the running shell, reachable process-wide so that the two
// builtins find them.
struct ShellFilters {
    InterpContext* shell; // the context the shell runs in
    // The names the filters were installed under; empty when none is.
    std::string commandFilter;
    std::string characterFilter;
    int32_t allKeys; // the character filter sees every key, not only the non-printable
};

// Makes `filters` the running shell's (null: none) and registers the group
// of the two builtins on the shell's context.
void StartShellFilters(ShellFilters* filters);
void EndShellFilters();

// Calls the command filter with the line, which it may change; true when a
// filter ran.
bool FilterCommand(ShellFilters* filters, std::string* line);

// What the character filter sees of one key, and may change.
struct EditState {
    std::string line;
    int32_t position;
    uint8_t character;
    uint8_t extended;
    uint8_t printable;
};
// Calls the character filter; true when it asked for the line to be drawn
// again (it returned a true value).
bool FilterCharacter(ShellFilters* filters, EditState* state);
