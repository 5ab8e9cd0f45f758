/*
 * Runs a command in three steps: RunCommand looks up the first word through FindProgram, puts the
 * command into one line, and lets the extension of the path choose between the interpreter and
 * RunProcess. RunProcess starts the child, waits as the mode asks and releases it on one common
 * path. The outcome travels on two channels, the number in `*result` and the returned success, so
 * a failed wait can be told from an exit code of -1.
 */
#include "lib/CommandRunner.h"

#include "base/Memory.h"
#include "base/ProgramLocation.h"
#include "base/Text.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "core/frontend/CommandLine.h"
#include "core/frontend/FileSearch.h"
#include "core/run/Interpret.h"
#include "platform/Paths.h"
#include "platform/Programs.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t IdleWaitMilliseconds = 10000;
constexpr uint32_t EndPollMilliseconds = 750;
// Together these bound the wait for a window: 45 rounds of 333 ms are 14985 ms, about 15 seconds.
constexpr uint32_t WindowPollMilliseconds = 333;
constexpr int WindowPollRounds = 45;

struct SearchPlace {
    std::string directories; // a search list
    bool scriptsOnly;        // VOK only
};

// The order is the priority, since FindProgram stops at the first hit: a program in the current
// directory hides one of the same name on PATH. The list is built anew for each search, so a
// changed VOKPATH or PATH counts from the next command on.
std::vector<SearchPlace> ProgramSearchPlaces(InterpContext* cx) {
    std::vector<SearchPlace> places{{".", false}};
    if (const char* saved = cx->screen->RegistrySearchPath(cx))
        places.push_back({saved, true});
    if (cx->screen->SearchesWindowsDirectory()) {
        std::string windows = WindowsDirectory();
        if (!windows.empty())
            places.push_back({windows, false});
    }
    places.push_back({ProgramDirectory(), false});
    if (const char* list = std::getenv("VOKPATH"))
        places.push_back({list, true});
    if (const char* list = std::getenv("PATH"))
        places.push_back({list, false});
    return places;
}

// At least five characters, so that a name stands before the extension: "A.VOK" is a script, a
// bare ".VOK" is not.
bool IsScriptPath(const std::string& path) {
    return path.size() >= 5 && EqualFolded(path.c_str() + path.size() - 4, ".VOK");
}

// Without a blank this is the whole length, so the rest taken in BuildProcessCommand is then
// empty.
size_t FirstWordLength(const char* command) { return std::strcspn(command, " \t"); }

// What the new process is given: on Windows its command line (the program,
// a blank and the rest of the command after its first word, which keeps
// its own leading blank); on Linux its argument vector, the program and
// then that same rest split as a Windows program splits its command line,
// so that both see the same arguments.
struct ProcessCommand {
    std::string line;
    std::vector<std::string> arguments;
};

ProcessCommand BuildProcessCommand(const std::string& program, const std::string& commandLine) {
    ProcessCommand command;
    std::string rest = commandLine.substr(FirstWordLength(commandLine.c_str()));
    command.line = program + " " + rest;
    command.arguments.push_back(program);
    // A writable copy, because trimming works in place; `rest` itself is already in the command
    // line.
    char* words = CopyText(rest.c_str());
    TrimBlanks(words);
    if (*words) {
        ArgumentVector split = SplitArguments(words);
        for (int i = 0; i < split.count; ++i)
            command.arguments.emplace_back(split.strings[i]);
        FreeArguments(&split);
    }
    FreeMemory(words);
    return command;
}

// Starts a program and waits for what the mode asks; see RunCommand.
bool RunProcess(InterpContext* cx, int mode, const ProcessCommand& command, int32_t* result) {
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // These pointers lead into `command.arguments`, which must stay unchanged until the child has
    // started.
    argv.push_back(nullptr);
    EnvironmentScope* scope = CurrentEnvironmentScope();
    char* const* environment = scope ? scope->entries.data() : nullptr;

    StandardHandOver handOver{{stdin, stdout, stderr}, {nullptr, nullptr, nullptr}};
    // Owns the names that `handOver.files` points to, so it must live until FinishChildProcess has
    // used them.
    std::string names[3];
    bool waits = mode == RunWait;
    if (waits) {
        for (int which = 0; which < 3; ++which) {
            FILE* stream = handOver.streams[which];
            const char* name = StandardStreamName(cx, stream);
            if (!IsConsoleStream(cx, stream) && name) {
                names[which] = name;
                handOver.files[which] = names[which].c_str();
            }
        }
    }
    ChildProcess* child = StartChildProcess(command.arguments[0].c_str(), command.line.c_str(),
                                            argv.data(), environment, waits ? &handOver : nullptr);
    if (!child)
        return true; // nothing started: the result stays -1
    WaitUntilChildIdle(child, IdleWaitMilliseconds);

    bool ok = true;
    if (waits) {
        bool running = true;
        while (running) {
            // Waiting comes in slices through the host; if a slice or the exit code query fails,
            // -1 replaces whatever the query stored.
            if (!WaitMilliseconds(cx, EndPollMilliseconds) ||
                !ReadChildExitCode(child, &running, result)) {
                *result = -1;
                ok = false;
                break;
            }
        }
    } else if (!ProcessWindowsExist()) {
        *result = ChildProcessId(child);
    } else {
        uintptr_t window = 0;
        ok = false;
        for (int round = 0; round < WindowPollRounds; ++round) {
            if (!WaitMilliseconds(cx, WindowPollMilliseconds))
                break;
            bool running = false;
            int32_t code = 0;
            if (ReadChildExitCode(child, &running, &code) && running)
                window = FindChildWindow(child);
            // A program that ends without showing a window is a success with result 0; running out
            // of rounds also gives 0, but returns false.
            if (window || !running) {
                ok = true;
                break;
            }
        }
        *result = static_cast<int32_t>(window);
    }
    // Reached after failed waits too, which is why the loops break instead of returning.
    FinishChildProcess(child, waits ? &handOver : nullptr);
    return ok;
}

} // namespace

std::string FindProgram(InterpContext* cx, const char* name) {
    static const std::vector<std::string> scripts{"VOK"};
    for (const SearchPlace& place : ProgramSearchPlaces(cx)) {
        std::string found = SearchFile(name, place.directories.c_str(),
                                       place.scriptsOnly ? scripts : ProgramExtensions());
        if (!found.empty())
            return found;
    }
    return {};
}

bool RunCommand(InterpContext* cx, int mode, const char* text, char* const* vector,
                int32_t* result) {
    *result = -1;
    const char* command = text ? text : vector[0];
    std::string firstWord(command, FirstWordLength(command));
    std::string program = FindProgram(cx, firstWord.c_str());
    // An unfound name is still tried as typed.
    if (program.empty())
        program = firstWord;
    std::string commandLine;
    if (text) {
        commandLine = text;
    } else {
        // {"edit", "a.txt"} becomes "edit a.txt"; no blank goes in front, as the first word would
        // then be empty.
        for (char* const* part = vector; *part; ++part)
            commandLine += (part == vector ? "" : " ") + std::string(*part);
    }

    // The mode plays no part for a script: it runs to its end here.
    if (IsScriptPath(program)) {
        int exitCode = -1;
        bool ok = InterpretSource(cx, commandLine.c_str(), true,
                                  INTERP_FILE | INTERP_NOINHERIT_GLOBAL, nullptr, &exitCode);
        *result = exitCode;
        return ok;
    }
    ProcessCommand process = BuildProcessCommand(program, commandLine);
    bool ok = RunProcess(cx, mode, process, result);
    if (ok && mode == RunOverlay)
        RequestExit(cx, 0);
    return ok;
}
