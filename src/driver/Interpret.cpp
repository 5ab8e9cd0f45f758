/*
 * Turns a command line or a piece of source into one compile in a child context and an exit code.
 * RunCommandLine sets up the top context and the environment scope, decides from the quotes how
 * the text may be read and passes it to InterpretSource, or shows the banner when trimming leaves
 * nothing. InterpretSource settles between file and text, compiles in the child, and releases what
 * it made on success and failure alike.
 */
#include "driver/Interpret.h"

#include "driver/CommandLine.h"
#include "driver/EnvironmentScope.h"
#include "driver/HostScreen.h"
#include "driver/ProgramLocation.h"
#include "eval/InterpContext.h"
#include "eval/Memory.h"
#include "eval/Messages.h"
#include "frontend/FunctionTable.h"
#include "frontend/Predefined.h"
#include "frontend/Tokenizer.h"

#include <cstdio>
#include <string>

namespace {

constexpr int ExitCodeOnError = 255;

// Both the array and its string are heap blocks, because InterpretSource hands the vector to
// FreeArguments.
ArgumentVector ProgramPathOnly() {
    ArgumentVector arguments{1, static_cast<char**>(AllocateOrDie(sizeof(char*)))};
    arguments.strings[0] = CopyText(ProgramPath().c_str());
    return arguments;
}

} // namespace

bool InterpretSource(InterpContext* parent, const char* text, bool runMain, int flags,
                     InterpContext* caller, int* exitCode) {
    char* copy = CopyText(text);
    TrimBlanks(copy);
    int mode = flags & (INTERP_FILE | INTERP_TEXT);

    ArgumentVector arguments{0, nullptr};
    if (mode != INTERP_TEXT) {
        arguments = SplitArguments(copy);
        // With both flags set the words decide: a source file keeps the split arguments, anything
        // else frees them here, before ProgramPathOnly overwrites the vector.
        if (mode == (INTERP_FILE | INTERP_TEXT)) {
            if (LooksLikeSourceFile(&arguments)) {
                mode = INTERP_FILE;
            } else {
                FreeArguments(&arguments);
                mode = INTERP_TEXT;
            }
        }
    }
    bool fileMode = mode == INTERP_FILE;
    if (fileMode)
        AddDefaultExtension(&arguments);
    else
        arguments = ProgramPathOnly();

    InterpContext* child =
        CreateChildContext(parent, nullptr, nullptr, 0, runMain ? OwnAll : 0);
    if (fileMode)
        parent->screen->ScriptFileStarted(child, arguments.strings[0]);

    std::string source = fileMode ? arguments.strings[0] : copy;
    bool ok = CompileSource(child, &source, fileMode);
    if (ok && fileMode) {
        // Argument 0 takes the name as CompileSource left it in source; the old string goes first,
        // since the assignment drops the pointer to it.
        FreeMemory(arguments.strings[0]);
        arguments.strings[0] = CopyText(source.c_str());
    }
    *exitCode = ok ? 0 : ExitCodeOnError;

    RemoveFunction(child->functions, GlobalInitializationName);
    if (fileMode)
        parent->screen->ScriptFileEnded(child);
    FreeArguments(&arguments);
    DestroyContext(child);
    FreeMemory(copy);
    return ok;
}

int RunCommandLine(char* commandText, HostScreen* screen) {
    TrimBlanks(commandText);
    InterpContext* top = CreateTopContext(screen);
    EnvironmentScope* environment = CreateEnvironmentScope();
    int exitCode = 0;
    if (*commandText) {
        bool quoted = StripEnclosingQuotes(commandText);
        // Quotes around the whole line rule out a file: "a.vok" in quotes is taken as code, while
        // a.vok without them is put to LooksLikeSourceFile.
        int flags = quoted ? INTERP_TEXT : INTERP_FILE | INTERP_TEXT;
        InterpretSource(top, commandText, true, flags, nullptr, &exitCode);
    } else {
        ShowBanner(top);
    }
    if (const char* updateFile = EnvironmentEntryText("ORVAN_ESET"))
        WriteEnvironmentFile(top, std::string(updateFile).c_str());
    // The top context goes first: its functions' tokens refer to environment
    // variables, which must outlive them.
    DestroyContext(top);
    DestroyEnvironmentScope(environment);
    return exitCode;
}

void ShowBanner(InterpContext* cx) {
    const char* name = cx->screen->ProgramName();
    FILE* out = stdout;
    HostPrintf(cx, out, BannerVersionFormat, name, 2, 10, BuildLabel);
    HostPrintf(cx, out, "\n");
    HostPrintf(cx, out, UsageLines[0], name);
    HostPrintf(cx, out, UsageLines[1], name);
    HostPrintf(cx, out, UsageLines[2], "VOK");
    HostPrintf(cx, out, UsageLines[3], "BAT", "GOTO ORVAN_EXIT", ":ORVAN_EXIT");
    // This line is printed as plain text; the others are formats themselves, so their arguments
    // must match them.
    HostPrintf(cx, out, "%s", UsageLines[4]);
    HostPrintf(cx, out, UsageLines[5], name);
    HostPrintf(cx, out, UsageLines[6], name);
}
