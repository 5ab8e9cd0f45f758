#include "lib/StreamTable.h"

#include "core/api/Builtin.h"
#include "core/eval/Errors.h"
#include "core/eval/HostCalls.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Scope.h"
#include "core/eval/Value.h"
#include "host/ConsoleStreams.h"
#include "host/HostScreen.h"
#include "platform/Files.h"

#include <cstring>
#include <unordered_map>

namespace {

// Identities of opened streams are never reused, so a stale value cannot
// reach a stream opened later.
int32_t nextIdentity = 16;

constexpr size_t ModeBufferSize = 20;
constexpr char EndOfFileMark = 26; // Ctrl+Z

// A text append mode also reads, so that a trailing end-of-file mark can be
// found and cut.
std::string PreparedMode(const char* mode) {
    std::string prepared(mode, strnlen(mode, ModeBufferSize - 2));
    if (prepared.find('a') != std::string::npos && prepared.find('b') == std::string::npos &&
        prepared.find('+') == std::string::npos)
        prepared += '+';
    return prepared;
}

bool IsTextAppend(const char* mode) { return std::strchr(mode, 'a') && !std::strchr(mode, 'b'); }

// A text file opened for appending loses a trailing Ctrl+Z; the position
// ends up at the end either way. The last byte is looked at in binary: a
// text stream may read the mark as the end of the file.
void CutEndOfFileMark(FILE* file, const char* name) {
    if (FILE* probe = OpenNamedFile(name, "rb")) {
        long size = -1;
        if (std::fseek(probe, 0, SEEK_END) == 0)
            size = std::ftell(probe);
        bool marked = size > 0 && std::fseek(probe, size - 1, SEEK_SET) == 0 &&
                      std::fgetc(probe) == EndOfFileMark;
        std::fclose(probe);
        if (marked)
            TruncateFile(file, size - 1);
    }
    std::fseek(file, 0, SEEK_END);
}

// Which C streams are open for reading, as their latest open said; a
// stream the table never opened is the standard input or reads.
std::unordered_map<const FILE*, bool>& ReadableStreams() {
    static std::unordered_map<const FILE*, bool> readable;
    return readable;
}

void NoteMode(const FILE* file, const char* mode) {
    ReadableStreams()[file] = std::strchr(mode, 'r') || std::strchr(mode, '+');
}

int StandardIndex(const StreamTable* table, FILE* file) {
    for (int i = 0; i < 3; ++i) {
        if (table->standard[i].stream == file)
            return i;
    }
    return -1;
}

const std::optional<std::string>& ParentRedirect(const StreamTable* table, int index) {
    static const std::optional<std::string> none;
    return table->parent ? table->parent->standard[index].redirectName : none;
}

// Puts a standard stream back on what the parent had: its redirection, or
// the console; the null device when even that fails. `force` when the stream
// was closed by a failed reopen and must be opened whatever its name says.
void RestoreStandard(InterpContext* cx, StreamTable* table, int index, bool force = false) {
    StdStreamEntry& entry = table->standard[index];
    const std::optional<std::string>& parent = ParentRedirect(table, index);
    if (!force && entry.redirectName == parent)
        return;
    bool reopened = parent ? ReopenNamedFile(parent->c_str(), entry.mode, entry.stream) != nullptr
                           : ReopenOnConsole(index, entry.mode, entry.stream);
    const char* name = parent ? parent->c_str() : "CON";
    if (!reopened) {
        ReopenNamedFile("NUL", entry.mode, entry.stream);
        name = "CON";
    }
    entry.redirectName = parent;
    NoteMode(entry.stream, entry.mode);
    RegisterStreamName(cx, entry.stream, name);
}

// The file a stream opened on `name` is opened on. A host that shows
// console streams itself needs no console behind them (a process without
// one, like the window host's, cannot open it by name): such a stream is
// a placeholder on the null device, which the host's own writes and reads
// replace.
const char* FileBehind(InterpContext* cx, const char* name) {
    return IsConsoleName(name) && cx->screen->ShowsConsoleStreams() ? "NUL" : name;
}

std::vector<OpenedStream>::iterator FindOpened(StreamTable* table, FILE* file) {
    for (auto it = table->opened.begin(); it != table->opened.end(); ++it) {
        if (it->file == file)
            return it;
    }
    return table->opened.end();
}

Value* Listed(InterpContext* cx, StreamTable* table, FILE* file, const char* name) {
    int32_t identity = nextIdentity++;
    table->opened.push_back(OpenedStream{identity, file});
    RegisterStreamName(cx, file, name);
    return NewIntValue(identity);
}

} // namespace

StreamTable* NewStreamTable(InterpContext* cx, StreamTable* parent) {
    auto* table = new StreamTable;
    table->parent = parent;
    table->context = cx;
    table->standard[0] = StdStreamEntry{std::nullopt, "rt", "stdin", stdin};
    table->standard[1] = StdStreamEntry{std::nullopt, "wt", "stdout", stdout};
    table->standard[2] = StdStreamEntry{std::nullopt, "wt", "stderr", stderr};
    if (parent) {
        for (int i = 0; i < 3; ++i)
            table->standard[i].redirectName = parent->standard[i].redirectName;
    }
    const int32_t identities[] = {StdinIdentity, StdoutIdentity, StderrIdentity};
    for (int i = 0; i < 3; ++i) {
        Value* variable = AddVariable(cx->globals, table->standard[i].variableName);
        HeldValue identity(NewIntValue(identities[i]));
        (void)Assign(variable, cx, identity.get()); // an undefined integer always takes it
    }
    return table;
}

void DestroyStreamTable(InterpContext* cx, StreamTable* table) {
    while (!table->opened.empty()) {
        FILE* file = table->opened.back().file;
        table->opened.pop_back();
        ForgetStream(cx, file);
        std::fclose(file);
    }
    for (int i = 0; i < 3; ++i)
        RestoreStandard(cx, table, i);
    delete table;
}

FILE* StreamOfValue(InterpContext* cx, StreamTable* table, Value* value) {
    if (TypeOf(value) == TypeInteger && IsScalar(value)) {
        int32_t identity = ScalarAsInteger(value);
        if (identity >= StdinIdentity && identity <= StderrIdentity)
            return table->standard[identity - StdinIdentity].stream;
        for (StreamTable* t = table; t; t = t->parent) {
            for (const OpenedStream& stream : t->opened) {
                if (stream.identity == identity)
                    return stream.file;
            }
        }
    }
    RaiseText(cx, MessageText(ErrorNumber::InvalidFileVariable));
    return nullptr;
}

StreamTable* CallStreamTable(InterpContext* cx) {
    return reinterpret_cast<StreamTable*>(GroupStateOf(cx));
}

FILE* StreamArgument(InterpContext* cx, uint32_t index) {
    Value* value = Arg(cx, index);
    return value ? StreamOfValue(cx, CallStreamTable(cx), value) : nullptr;
}

Value* OpenStream(InterpContext* cx, StreamTable* table, const char* name, const char* mode) {
    if (!*name)
        return NewIntValue(0);
    std::string prepared = PreparedMode(mode);
    FILE* file = OpenNamedFile(FileBehind(cx, name), prepared.c_str());
    if (!file)
        return NewIntValue(0);
    if (IsTextAppend(mode))
        CutEndOfFileMark(file, name);
    NoteMode(file, prepared.c_str());
    return Listed(cx, table, file, name);
}

Value* ReopenStream(InterpContext* cx, StreamTable* table, Value* streamValue, const char* name,
                    const char* mode) {
    FILE* file = StreamOfValue(cx, table, streamValue);
    if (!file)
        return nullptr;
    std::string prepared = PreparedMode(mode);
    int index = StandardIndex(table, file);
    // The C library closes a stream whose reopening fails, which would leave
    // a standard stream with no descriptor to put back: the new file is
    // opened once on its own first, and the stream is reopened only when
    // that works; until then it stays as it was.
    FILE* probe = *name ? OpenNamedFile(FileBehind(cx, name), prepared.c_str()) : nullptr;
    if (probe) {
        std::fclose(probe);
        ForgetStream(cx, file);
    }
    if (probe && ReopenNamedFile(FileBehind(cx, name), prepared.c_str(), file)) {
        NoteMode(file, prepared.c_str());
        RegisterStreamName(cx, file, name);
        if (index >= 0)
            table->standard[index].redirectName = std::string(name);
        if (IsTextAppend(mode))
            CutEndOfFileMark(file, name);
        return NewIntValue(ScalarAsInteger(streamValue));
    }
    if (index >= 0) {
        // Put back as restoring says; a failed reopen closed it.
        RestoreStandard(cx, table, index, probe != nullptr);
    } else {
        for (StreamTable* t = table; t; t = t->parent) {
            auto it = FindOpened(t, file);
            if (it != t->opened.end()) {
                t->opened.erase(it);
                break;
            }
        }
        // Dropped from the list, nothing could close it any more.
        if (!probe) {
            ForgetStream(cx, file);
            std::fclose(file);
        }
    }
    return NewIntValue(0);
}

int CloseStream(InterpContext* cx, StreamTable* table, FILE* file) {
    int index = StandardIndex(table, file);
    if (index >= 0) {
        RestoreStandard(cx, table, index);
        return 0;
    }
    for (StreamTable* t = table; t; t = t->parent) {
        auto it = FindOpened(t, file);
        if (it != t->opened.end()) {
            t->opened.erase(it);
            break;
        }
    }
    ForgetStream(cx, file);
    return std::fclose(file);
}

Value* OpenTemporaryStream(InterpContext* cx, StreamTable* table) {
    // The C library removes the file when it is closed or the program ends.
    FILE* file = std::tmpfile();
    if (!file)
        return NewIntValue(0);
    NoteMode(file, "w+b");
    return Listed(cx, table, file, "");
}

bool StreamIsReadable(const FILE* file) {
    if (file == stdout || file == stderr) {
        auto it = ReadableStreams().find(file);
        return it != ReadableStreams().end() && it->second;
    }
    auto it = ReadableStreams().find(file);
    return it == ReadableStreams().end() || it->second;
}
