/*
 * Runs the prompt loop: print the prompt, read a line from the editor or from standard input, trim
 * it, pass it through the command filter and give it to RunCommand. Before the loop RunShell
 * registers the filter builtins and runs the two start-up scripts. A quit request, the end of
 * input, EXIT or a false result from RunCommand ends the loop.
 */
#include "driver/Shell.h"

#include "base/HostRequests.h"
#include "base/Memory.h"
#include "base/Text.h"
#include "core/api/Builtin.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "core/frontend/CommandLine.h"
#include "core/run/Interpret.h"
#include "driver/LineEditor.h"
#include "driver/ShellFilters.h"
#include "driver/Startup.h"
#include "lib/CommandRunner.h"
#include "platform/Paths.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char DefaultPrompt[] = "[Orvan  $P]: ";

void PrintPrompt(InterpContext* cx) {
    const char* variable = std::getenv("PROMPT");
    const char* prompt = variable ? variable : DefaultPrompt;
    for (const char* at = prompt; *at; ++at) {
        if (*at != '$') {
            HostPrintf(cx, stdout, "%c", *at);
            continue;
        }
        // Steps onto the code letter, whose case does not matter. An unknown code prints itself,
        // so "$$" gives "$". Without the break below, the loop's own step would pass the
        // terminator.
        char code = *++at;
        if (!code)
            break; // a final "$" ends the prompt
        switch (std::toupper(static_cast<unsigned char>(code))) {
        case 'E': HostPrintf(cx, stdout, "%c", 27); break;
        case 'G': HostPrintf(cx, stdout, "%c", '>'); break;
        case 'H': HostPrintf(cx, stdout, "%c", 8); break;
        case 'P': HostPrintf(cx, stdout, "%s", FullPath(".").c_str()); break;
        default: HostPrintf(cx, stdout, "%c", code); break;
        }
    }
}

// A line from standard input when nobody types keys (a pipe, a file):
// false at its end.
bool ReadInputLine(InterpContext* cx, std::string* line) {
    line->clear();
    char buffer[512];
    bool any = false;
    // A line longer than the buffer comes in pieces, joined until one ends in a line feed. A last
    // line without one still counts, as something was read.
    while (HostGets(cx, buffer, sizeof buffer, stdin)) {
        any = true;
        *line += buffer;
        if (!line->empty() && line->back() == '\n')
            break;
    }
    return any;
}

// A start-up script found by the program search: AutoLoad's definitions
// stay in the shell's run, AutoExec runs as a program.
void RunStartupScript(InterpContext* shell, const char* name, bool runMain) {
    std::string found = FindProgram(shell, name);
    if (found.empty())
        return;
    // The quotes keep a path with blanks together as one word.
    std::string command = "\"" + found + "\"";
    int exitCode = 0;
    (void)InterpretSource(shell, command.c_str(), runMain, INTERP_FILE, nullptr, &exitCode);
}

} // namespace

int RunShell(InterpContext* top) {
    ShellFilters filters{top, {}, {}, 0};
    DefineConstant(top, "_SHELL_", 1);
    ShowBanner(top);
    // Comes before the scripts so that they can already install filters.
    StartShellFilters(&filters);
    RunStartupScript(top, "AutoLoad.vok", false);
    RunStartupScript(top, "AutoExec.vok", true);

    LineHistory history;
    bool typed = top->screen->KeysAreTyped(top);
    for (;;) {
        HostPrintf(top, stdout, "\n");
        PrintPrompt(top);
        fflush(stdout);
        if (QuitRequested())
            break;
        std::string line;
        if (!(typed ? EditLine(top, &filters, history, &line) : ReadInputLine(top, &line)))
            break;
        char* trimmed = CopyText(line.c_str());
        TrimBlanks(trimmed);
        line = trimmed;
        FreeMemory(trimmed);
        // Stored before the filter runs, so Up brings back what was entered and not the filter's
        // rewrite.
        history.Add(line);
        // If a quit came during the filter, the line is dropped unrun, and the check after the
        // next prompt ends the loop.
        if (FilterCommand(&filters, &line) && QuitRequested())
            line.clear();
        if (line.empty())
            continue;
        if (EqualFolded(line.c_str(), "EXIT"))
            break;
        int32_t result = -1;
        if (!RunCommand(top, RunWait, line.c_str(), nullptr, &result))
            break;
    }
    // The loop is left only by break, so this is always reached; the process-wide pointer must not
    // outlast the local filters.
    EndShellFilters();
    return 0;
}
