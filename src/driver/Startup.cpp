#include "driver/Startup.h"
#include "driver/Shell.h"

#include "base/HostRequests.h"
#include "base/Messages.h"
#include "base/Text.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "core/frontend/CommandLine.h"
#include "core/frontend/FileSearch.h"
#include "core/frontend/Predefined.h"
#include "core/run/Interpret.h"
#include "lib/Groups.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What a command line that is one of the usual options asks for. Each of
// them alone is an error as code, so taking them over changes no script.
enum class Option { None, Help, Version };

Option OptionOf(const char* commandText) {
    for (const char* help : {"-h", "--help", "/?"}) {
        if (std::strcmp(commandText, help) == 0)
            return Option::Help;
    }
    return std::strcmp(commandText, "--version") == 0 ? Option::Version : Option::None;
}

// "-" as the first word: the script is standard input, the words after it
// its arguments.
bool NamesStandardInput(const char* commandText) {
    size_t length = std::strlen(StandardInputName);
    return std::strncmp(commandText, StandardInputName, length) == 0 &&
           (commandText[length] == '\0' || IsBlank(commandText[length]));
}

// A command line that starts with the double-quoted name of an existing
// source or batch file names that file, even when the quotes enclose the
// whole line: Windows quotes every path with blanks that way (a file opened
// from the Explorer comes as "C:\Some Folder\script.vok"), and as code the
// line would be a string that does nothing.
bool StartsWithQuotedSourceFile(InterpContext* cx, const char* commandText) {
    if (commandText[0] != '"')
        return false;
    const char* close = std::strchr(commandText + 1, '"');
    if (!close)
        return false;
    std::string name(commandText + 1, close);
    FileSpec spec = SplitFileSpec(name.c_str());
    bool sourceExtension = spec.extensionLength == 4 && (EqualFolded(spec.extension, ".VOK") ||
                                                         EqualFolded(spec.extension, ".BAT"));
    return sourceExtension && !SearchSourceFile(cx, name.c_str(), nullptr).empty();
}

void ShowVersion(InterpContext* cx) {
    HostPrintf(cx, stdout, BannerVersionFormat, cx->screen->ProgramName(), VersionMajor,
               VersionMinor, BuildLabel);
    HostPrintf(cx, stdout, "\n");
}

// The top context with every builtin group: the library's, then the host's.
InterpContext* CreateProgramContext(HostScreen* screen) {
    InterpContext* top = CreateTopContext(screen);
    RegisterBuiltinGroups(top);
    screen->RegisterHostGroups(top);
    return top;
}

} // namespace

int RunCommandLine(char* commandText, HostScreen* screen, const ArgumentVector* given) {
    TrimBlanks(commandText);
    InterpContext* top = CreateProgramContext(screen);
    EnvironmentScope* environment = CreateEnvironmentScope();
    int exitCode = 0;
    Option option = OptionOf(commandText);
    if (option == Option::Help) {
        ShowBanner(top);
    } else if (option == Option::Version) {
        ShowVersion(top);
    } else if (*commandText) {
        int flags = INTERP_FILE | INTERP_TEXT;
        if (StartsWithQuotedSourceFile(top, commandText))
            flags = INTERP_FILE;
        else if (StripEnclosingQuotes(commandText))
            flags = INTERP_TEXT;
        else if (NamesStandardInput(commandText))
            flags = INTERP_FILE;
        InterpretSource(top, commandText, true, flags, nullptr, &exitCode, true,
                        flags == INTERP_TEXT ? nullptr : given);
    } else {
        exitCode = RunShell(top);
    }
    if (QuitRequested())
        exitCode = 255; // the program was told to quit: the run or the shell did not finish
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
    HostPrintf(cx, out, BannerVersionFormat, name, VersionMajor, VersionMinor, BuildLabel);
    HostPrintf(cx, out, "\n");
    HostPrintf(cx, out, UsageLines[0], name);
    HostPrintf(cx, out, UsageLines[1], name);
    HostPrintf(cx, out, UsageLines[2], "VOK");
    HostPrintf(cx, out, UsageLines[3], "BAT", "GOTO ORVAN_EXIT", ":ORVAN_EXIT");
    HostPrintf(cx, out, "%s", UsageLines[4]);
    HostPrintf(cx, out, UsageLines[5], name);
    HostPrintf(cx, out, UsageLines[6], name);
    HostPrintf(cx, out, UsageLines[7], name);
    HostPrintf(cx, out, UsageLines[8], name);
    HostPrintf(cx, out, UsageLines[9], name, StandardInputName);
    HostPrintf(cx, out, "%s", UsageLines[10]);
}
