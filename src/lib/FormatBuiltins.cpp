#include "lib/FormatBuiltins.h"

#include "driver/HostScreen.h"
#include "eval/Value.h"
#include "lib/Builtin.h"
#include "lib/CallArguments.h"
#include "lib/PrintEngine.h"
#include "lib/ScanEngine.h"
#include "lib/StreamTable.h"

#include <cstring>
#include <string>

namespace {

// Writes formatted text to a stream through the host. Text holding a zero
// byte (from "%c" of 0) goes out by length, as "%s" would stop at it.
int WriteText(InterpContext* cx, FILE* stream, const std::string& text) {
    if (std::memchr(text.data(), 0, text.size()))
        return static_cast<int>(HostWrite(cx, text.data(), 1, text.size(), stream));
    return HostPrintf(cx, stream, "%s", text.c_str());
}

void PrintTo(InterpContext* cx, FILE* stream, uint32_t formatIndex) {
    const char* format = StringArg(cx, formatIndex);
    if (!format)
        return;
    CallArguments arguments(formatIndex + 1);
    std::string text;
    if (FormatOutput(cx, format, &arguments, &text))
        ReturnInt(cx, WriteText(cx, stream, text));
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

void ScanFrom(InterpContext* cx, ScanInput* input, uint32_t formatIndex) {
    const char* format = StringArg(cx, formatIndex);
    if (!format)
        return;
    CallArguments targets(formatIndex + 1);
    int32_t count;
    if (ScanFormatted(cx, format, &targets, input, &count))
        ReturnInt(cx, count);
}

} // namespace

int BuiltinPrintf(InterpContext* cx) {
    PrintTo(cx, stdout, 0);
    return 0;
}

int BuiltinFprintf(InterpContext* cx) {
    if (FILE* stream = StreamArgument(cx, 0))
        PrintTo(cx, stream, 1);
    return 0;
}

int BuiltinSprintf(InterpContext* cx) {
    Value* target = Arg(cx, 0);
    const char* format = target ? StringArg(cx, 1) : nullptr;
    if (!format)
        return 0;
    CallArguments arguments(2);
    std::string text;
    if (FormatOutput(cx, format, &arguments, &text) && StoreFormattedText(cx, target, text))
        ReturnInt(cx, static_cast<int32_t>(text.size()));
    return 0;
}

int BuiltinScanf(InterpContext* cx) {
    CallbackScanInput input(StdinGet, StdinUnget, nullptr);
    ScanFrom(cx, &input, 0);
    return 0;
}

int BuiltinFscanf(InterpContext* cx) {
    FILE* stream = StreamArgument(cx, 0);
    if (!stream)
        return 0;
    StreamReader reader{cx, stream};
    CallbackScanInput input(StreamGet, StreamUnget, &reader);
    ScanFrom(cx, &input, 1);
    return 0;
}

int BuiltinSscanf(InterpContext* cx) {
    Value* source = CheckedArg(cx, 0, ArgCheck::String);
    if (!source)
        return 0;
    StringScanInput input(static_cast<const char*>(ElementAddress(source, 0)));
    ScanFrom(cx, &input, 1);
    return 0;
}
