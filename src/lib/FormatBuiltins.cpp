#include "lib/FormatBuiltins.h"

#include "core/api/Builtin.h"
#include "core/eval/HostCalls.h"
#include "core/eval/Value.h"
#include "lib/CallArguments.h"
#include "lib/PrintEngine.h"
#include "lib/ScanEngine.h"
#include "lib/StreamTable.h"
#include "lib/VaList.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

// Writes formatted text to a stream through the host. Text holding a zero
// byte (from "%c" of 0) goes out by length, as "%s" would stop at it.
int WriteText(InterpContext* cx, FILE* stream, const std::string& text) {
    if (std::memchr(text.data(), 0, text.size()))
        return static_cast<int>(HostWrite(cx, text.data(), 1, text.size(), stream));
    return HostPrintf(cx, stream, "%s", text.c_str());
}

// Where the values of one call come from: the call's own arguments after
// the format, or (the v-forms) the va_list right after it.
class FormatValues {
public:
    // Reads the format at `formatIndex` (and the va_list); false after raising.
    bool Start(InterpContext* cx, uint32_t formatIndex, bool fromVaList) {
        format_ = StringArg(cx, formatIndex);
        if (!format_)
            return false;
        if (!fromVaList) {
            source_ = &callArguments_.emplace(formatIndex + 1);
            return true;
        }
        Value* list = Arg(cx, formatIndex + 1);
        VaCursor cursor;
        if (!list || !ReadVaList(cx, list, &cursor))
            return false;
        source_ = &vaArguments_.emplace(cursor);
        return true;
    }
    const char* Format() const { return format_; }
    ArgumentSource* Source() const { return source_; }

private:
    const char* format_ = nullptr;
    ArgumentSource* source_ = nullptr;
    std::optional<CallArguments> callArguments_;
    std::optional<VaListArguments> vaArguments_;
};

void PrintTo(InterpContext* cx, FILE* stream, uint32_t formatIndex, bool fromVaList) {
    FormatValues values;
    std::string text;
    if (values.Start(cx, formatIndex, fromVaList) &&
        FormatOutput(cx, values.Format(), values.Source(), &text))
        ReturnInt(cx, WriteText(cx, stream, text));
}

void PrintToStream(InterpContext* cx, bool fromVaList) {
    if (FILE* stream = StreamArgument(cx, 0))
        PrintTo(cx, stream, 1, fromVaList);
}

// sprintf and vsprintf: argument 0 becomes the text.
void PrintToText(InterpContext* cx, bool fromVaList) {
    Value* target = Arg(cx, 0);
    FormatValues values;
    std::string text;
    if (target && values.Start(cx, 1, fromVaList) &&
        FormatOutput(cx, values.Format(), values.Source(), &text) &&
        StoreFormattedText(cx, target, text))
        ReturnInt(cx, static_cast<int32_t>(text.size()));
}

// Scan input from a stream through the host, and from the C library's
// standard input.
struct StreamReader {
    InterpContext* cx;
    FILE* stream;
};

int StreamGet(void* state) {
    auto* reader = static_cast<StreamReader*>(state);
    return HostGetc(reader->cx, reader->stream);
}

void StreamUnget(void* state, int c) {
    auto* reader = static_cast<StreamReader*>(state);
    HostUngetc(reader->cx, c, reader->stream);
}

int StdinGet(void*) { return std::getchar(); }
void StdinUnget(void*, int c) { std::ungetc(c, stdin); }

void ScanFrom(InterpContext* cx, ScanInput* input, uint32_t formatIndex, bool fromVaList) {
    FormatValues targets;
    int32_t count;
    if (targets.Start(cx, formatIndex, fromVaList) &&
        ScanFormatted(cx, targets.Format(), targets.Source(), input, &count))
        ReturnInt(cx, count);
}

void ScanStandardInput(InterpContext* cx, bool fromVaList) {
    CallbackScanInput input(StdinGet, StdinUnget, nullptr);
    ScanFrom(cx, &input, 0, fromVaList);
}

void ScanStream(InterpContext* cx, bool fromVaList) {
    FILE* stream = StreamArgument(cx, 0);
    if (!stream)
        return;
    StreamReader reader{cx, stream};
    CallbackScanInput input(StreamGet, StreamUnget, &reader);
    ScanFrom(cx, &input, 1, fromVaList);
}

void ScanText(InterpContext* cx, bool fromVaList) {
    const char* source = StringArg(cx, 0);
    if (!source)
        return;
    StringScanInput input(source);
    ScanFrom(cx, &input, 1, fromVaList);
}

} // namespace

// Each builtin and its v-form differ only in where the values come from.
int BuiltinPrintf(InterpContext* cx) {
    PrintTo(cx, stdout, 0, false);
    return 0;
}

int BuiltinFprintf(InterpContext* cx) {
    PrintToStream(cx, false);
    return 0;
}

int BuiltinSprintf(InterpContext* cx) {
    PrintToText(cx, false);
    return 0;
}

int BuiltinScanf(InterpContext* cx) {
    ScanStandardInput(cx, false);
    return 0;
}

int BuiltinFscanf(InterpContext* cx) {
    ScanStream(cx, false);
    return 0;
}

int BuiltinSscanf(InterpContext* cx) {
    ScanText(cx, false);
    return 0;
}

int BuiltinVprintf(InterpContext* cx) {
    PrintTo(cx, stdout, 0, true);
    return 0;
}

int BuiltinVfprintf(InterpContext* cx) {
    PrintToStream(cx, true);
    return 0;
}

int BuiltinVsprintf(InterpContext* cx) {
    PrintToText(cx, true);
    return 0;
}

int BuiltinVscanf(InterpContext* cx) {
    ScanStandardInput(cx, true);
    return 0;
}

int BuiltinVfscanf(InterpContext* cx) {
    ScanStream(cx, true);
    return 0;
}

int BuiltinVsscanf(InterpContext* cx) {
    ScanText(cx, true);
    return 0;
}
