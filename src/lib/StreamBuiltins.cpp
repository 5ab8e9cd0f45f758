// The stream builtins: opening, closing and positioning streams, and their
// character and line input and output. Formatted input and output of streams
// is with the format builtins; blocks of data with fread and fwrite.
#include "core/api/Builtin.h"
#include "core/eval/Errors.h"
#include "core/eval/HostCalls.h"
#include "core/eval/Value.h"
#include "lib/DataDescription.h"
#include "lib/FormatBuiltins.h"
#include "lib/GroupTables.h"
#include "lib/StreamTable.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lines read without a length are at most this long.
constexpr int DefaultLineLength = 1000;

// A new string holding `text`; `target` (if any) receives a copy.
void ReturnText(InterpContext* cx, const char* text, size_t length, Value* target) {
    Value* result = NewValue(TypeUndefined, 0);
    if (!AssignString(result, cx, text, length)) {
        ReleaseValue(result);
        return;
    }
    if (target && !Assign(target, cx, result)) {
        ReleaseValue(result);
        return;
    }
    ReturnValue(cx, result, ResultKind::New);
}

// Writes the bytes of a character or text write and gives its result as
// each host reports it. Where results are the C library's, the bytes go as
// one block write, whose count says whether they were written: a formatted
// write counts characters it could not write on some runtimes (to a stream
// opened only for reading, under Windows).
int WriteText(InterpContext* cx, FILE* file, const char* text, size_t length, int success) {
    if (cx->screen->CountsWrites())
        return HostPrintf(cx, file, "%.*s", static_cast<int>(length), text);
    return HostWrite(cx, text, 1, length, file) == length ? success : EOF;
}

int BuiltinFopen(InterpContext* cx) {
    const char* name = StringArg(cx, 0);
    const char* mode = name ? StringArg(cx, 1) : nullptr;
    if (mode)
        ReturnValue(cx, OpenStream(cx, CallStreamTable(cx), name, mode), ResultKind::New);
    return 0;
}

int BuiltinFreopen(InterpContext* cx) {
    const char* name = StringArg(cx, 0);
    const char* mode = name ? StringArg(cx, 1) : nullptr;
    Value* stream = mode ? Arg(cx, 2) : nullptr;
    if (!stream)
        return 0;
    if (Value* result = ReopenStream(cx, CallStreamTable(cx), stream, name, mode))
        ReturnValue(cx, result, ResultKind::New);
    return 0;
}

int BuiltinFclose(InterpContext* cx) {
    if (FILE* file = StreamArgument(cx, 0))
        ReturnInt(cx, CloseStream(cx, CallStreamTable(cx), file));
    return 0;
}

// A line of at most `maximum` characters, with its line feed if one came,
// read in pieces, so that a large maximum costs only the line's own length;
// false when input ended before any character.
bool ReadLineInPieces(InterpContext* cx, FILE* file, int32_t maximum, std::string* line) {
    constexpr int32_t Piece = 4096;
    char buffer[Piece + 1];
    int32_t remaining = maximum;
    while (remaining > 0) {
        int32_t wanted = std::min(remaining, Piece);
        buffer[0] = '\0';
        if (!HostGets(cx, buffer, wanted + 1, file))
            break;
        size_t got = std::strlen(buffer);
        line->append(buffer, got);
        if (got == 0 || buffer[got - 1] == '\n' || got < size_t(wanted))
            return true;
        remaining -= static_cast<int32_t>(got);
    }
    return !line->empty();
}

// fgets(stream), fgets(target, stream), fgets(target, length, stream).
int BuiltinFgets(InterpContext* cx) {
    uint32_t count = ArgCount(cx);
    Value* target = count >= 2 ? Arg(cx, 0) : nullptr;
    int32_t length = DefaultLineLength;
    if (count == 3 && !IntegerArg(cx, 1, &length))
        return 0;
    if (length <= 0)
        length = DefaultLineLength;
    FILE* file = StreamArgument(cx, count - 1);
    if (!file)
        return 0;
    std::string line;
    if (!ReadLineInPieces(cx, file, length, &line)) {
        ReturnInt(cx, 0);
        return 0;
    }
    ReturnText(cx, line.c_str(), line.size(), target);
    return 0;
}

int BuiltinGets(InterpContext* cx) {
    Value* target = ArgCount(cx) == 1 ? Arg(cx, 0) : nullptr;
    std::string buffer(DefaultLineLength + 1, '\0');
    if (!HostGets(cx, buffer.data(), DefaultLineLength + 1, stdin)) {
        ReturnInt(cx, 0);
        return 0;
    }
    size_t length = std::strcspn(buffer.c_str(), "\n");
    ReturnText(cx, buffer.c_str(), length, target);
    return 0;
}

// fgetc and getc are the same.
int BuiltinFgetc(InterpContext* cx) {
    if (FILE* file = StreamArgument(cx, 0))
        ReturnInt(cx, HostGetc(cx, file));
    return 0;
}

int BuiltinGetchar(InterpContext* cx) {
    ReturnInt(cx, HostGetc(cx, stdin));
    return 0;
}

int BuiltinUngetc(InterpContext* cx) {
    int32_t character;
    if (!IntegerArg(cx, 0, &character))
        return 0;
    // Push-back is reading: the C library's stream of an output-only file
    // does not expect it (glibc corrupts its buffer).
    if (FILE* file = StreamArgument(cx, 1))
        ReturnInt(cx, StreamIsReadable(file) ? HostUngetc(cx, character, file) : EOF);
    return 0;
}

int PutCharacter(InterpContext* cx, int32_t character, FILE* file) {
    char byte = static_cast<char>(character);
    if (cx->screen->CountsWrites())
        return HostPrintf(cx, file, "%c", static_cast<int>(static_cast<unsigned char>(byte)));
    return WriteText(cx, file, &byte, 1, static_cast<unsigned char>(character));
}

// fputc and putc are the same.
int BuiltinFputc(InterpContext* cx) {
    int32_t character;
    if (!IntegerArg(cx, 0, &character))
        return 0;
    if (FILE* file = StreamArgument(cx, 1))
        ReturnInt(cx, PutCharacter(cx, character, file));
    return 0;
}

int BuiltinPutchar(InterpContext* cx) {
    int32_t character;
    if (IntegerArg(cx, 0, &character))
        ReturnInt(cx, PutCharacter(cx, character, stdout));
    return 0;
}

int BuiltinFputs(InterpContext* cx) {
    const char* text = StringArg(cx, 0);
    FILE* file = text ? StreamArgument(cx, 1) : nullptr;
    if (file)
        ReturnInt(cx, WriteText(cx, file, text, std::strlen(text), 0));
    return 0;
}

int BuiltinPuts(InterpContext* cx) {
    if (const char* text = StringArg(cx, 0)) {
        std::string line = std::string(text) + '\n';
        ReturnInt(cx, WriteText(cx, stdout, line.data(), line.size(), 0));
    }
    return 0;
}

// A description that is a byte count (rather than a data code or a
// structure) makes fread and fwrite count bytes.
bool IsByteCount(Value* description) {
    return IsNumericScalar(description) && ScalarAsInteger(description) >= 0;
}

// The arguments of fread and fwrite: the value, its description and the
// stream, with the description's size, the byte order and a buffer of that
// size. False after raising, or (with the result 0 given) for a size of 0.
struct BlockCall {
    Value* value;
    Value* description;
    FILE* file;
    uint32_t size;
    bool bigEndian;
    std::vector<unsigned char> bytes;
};

bool StartBlockCall(InterpContext* cx, BlockCall* call) {
    call->value = Arg(cx, 0);
    call->description = call->value ? Arg(cx, 1) : nullptr;
    call->file = call->description ? StreamArgument(cx, 2) : nullptr;
    if (!call->file || !DescriptionSize(cx, call->description, &call->size) ||
        !ReadBigEndianMode(cx, &call->bigEndian))
        return false;
    if (call->size == 0) {
        ReturnInt(cx, 0);
        return false;
    }
    call->bytes.resize(call->size);
    return true;
}

int BuiltinFwrite(InterpContext* cx) {
    BlockCall call;
    if (!StartBlockCall(cx, &call) ||
        !PackValue(cx, call.description, call.value, call.bytes.data(), call.bigEndian))
        return 0;
    size_t written = HostWrite(cx, call.bytes.data(), 1, call.size, call.file);
    if (IsByteCount(call.description))
        ReturnInt(cx, static_cast<int32_t>(written));
    else
        ReturnInt(cx, written == call.size ? 1 : 0);
    return 0;
}

int BuiltinFread(InterpContext* cx) {
    BlockCall call;
    if (!StartBlockCall(cx, &call))
        return 0;
    size_t read = HostRead(cx, call.bytes.data(), 1, call.size, call.file);
    if (IsByteCount(call.description)) {
        // The bytes that came, however few, from the target's element 0 on.
        if (read > 0) {
            HeldValue count(NewIntValue(static_cast<int32_t>(read)));
            if (!UnpackValue(cx, count.get(), call.bytes.data(), call.value, call.bigEndian))
                return 0;
        }
        ReturnInt(cx, static_cast<int32_t>(read));
        return 0;
    }
    if (read == call.size &&
        !UnpackValue(cx, call.description, call.bytes.data(), call.value, call.bigEndian))
        return 0;
    ReturnInt(cx, read == call.size ? 1 : 0);
    return 0;
}

int BuiltinFseek(InterpContext* cx) {
    FILE* file = StreamArgument(cx, 0);
    int32_t offset, origin = SEEK_SET;
    if (!file || !IntegerArg(cx, 1, &offset) || (ArgCount(cx) == 3 && !IntegerArg(cx, 2, &origin)))
        return 0;
    ReturnInt(cx, std::fseek(file, offset, origin));
    return 0;
}

int BuiltinFtell(InterpContext* cx) {
    if (FILE* file = StreamArgument(cx, 0))
        ReturnInt(cx, static_cast<int32_t>(std::ftell(file)));
    return 0;
}

int BuiltinRewind(InterpContext* cx) {
    if (FILE* file = StreamArgument(cx, 0))
        std::rewind(file);
    return 0;
}

// A position is the stream's offset as 8 bytes, least significant first, so
// that its first four bytes hold the offset as a 32-bit number.
constexpr size_t PositionBytes = 8;

int BuiltinFgetpos(InterpContext* cx) {
    FILE* file = StreamArgument(cx, 0);
    Value* target = file ? Arg(cx, 1) : nullptr;
    if (!target)
        return 0;
    long offset = std::ftell(file);
    if (offset < 0) {
        ReturnInt(cx, -1);
        return 0;
    }
    uint8_t bytes[PositionBytes];
    uint64_t position = static_cast<uint64_t>(offset);
    for (size_t i = 0; i < PositionBytes; ++i)
        bytes[i] = static_cast<uint8_t>(position >> (8 * i));
    if (!Retype(target, cx, TypeByte, 1))
        return 0;
    WriteBytes(target, bytes, 0, PositionBytes);
    ReturnInt(cx, 0);
    return 0;
}

int BuiltinFsetpos(InterpContext* cx) {
    FILE* file = StreamArgument(cx, 0);
    Value* position = file ? Arg(cx, 1) : nullptr;
    if (!position)
        return 0;
    int32_t lowest = 0;
    if (TypeOf(position) != TypeByte || DimensionsLeft(position) != 1 || IsNull(position) ||
        GetSpan(position, &lowest) < 3 || lowest > 0) {
        RaiseText(cx, MessageText(ErrorNumber::InvalidFposT));
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(ElementAddress(position, 0));
    uint32_t offset = 0;
    for (int i = 3; i >= 0; --i)
        offset = offset << 8 | bytes[i];
    ReturnInt(cx, std::fseek(file, static_cast<long>(offset), SEEK_SET));
    return 0;
}

int BuiltinFeof(InterpContext* cx) {
    if (FILE* file = StreamArgument(cx, 0))
        ReturnInt(cx, std::feof(file) ? 16 : 0);
    return 0;
}

int BuiltinFerror(InterpContext* cx) {
    if (FILE* file = StreamArgument(cx, 0))
        ReturnInt(cx, std::ferror(file) ? 32 : 0);
    return 0;
}

int BuiltinClearerr(InterpContext* cx) {
    if (FILE* file = StreamArgument(cx, 0))
        std::clearerr(file);
    return 0;
}

int BuiltinFflush(InterpContext* cx) {
    Value* stream = Arg(cx, 0);
    if (!stream)
        return 0;
    if (IsNull(stream)) {
        ReturnInt(cx, std::fflush(nullptr));
        return 0;
    }
    if (FILE* file = StreamOfValue(cx, CallStreamTable(cx), stream))
        ReturnInt(cx, std::fflush(file));
    return 0;
}

int BuiltinRemove(InterpContext* cx) {
    if (const char* name = StringArg(cx, 0))
        ReturnInt(cx, std::remove(name));
    return 0;
}

int BuiltinRename(InterpContext* cx) {
    const char* from = StringArg(cx, 0);
    const char* to = from ? StringArg(cx, 1) : nullptr;
    if (to)
        ReturnInt(cx, std::rename(from, to));
    return 0;
}

int BuiltinTmpnam(InterpContext* cx) {
    Value* target = ArgCount(cx) == 1 ? Arg(cx, 0) : nullptr;
    if (target && IsNull(target))
        target = nullptr;
    std::string name = TemporaryFileName();
    ReturnText(cx, name.c_str(), name.size(), target);
    return 0;
}

int BuiltinTmpfile(InterpContext* cx) {
    ReturnValue(cx, OpenTemporaryStream(cx, CallStreamTable(cx)), ResultKind::New);
    return 0;
}

int BuiltinPerror(InterpContext* cx) {
    const char* text = nullptr;
    if (ArgCount(cx) == 1) {
        Value* value = Arg(cx, 0);
        if (!value)
            return 0;
        if (!IsNull(value) && !(text = StringArg(cx, 0)))
            return 0;
    }
    std::perror(text);
    return 0;
}

} // namespace

GroupState* ConstructStreamState(InterpContext* cx, GroupState* parentState) {
    StreamTable* parent = reinterpret_cast<StreamTable*>(parentState);
    return reinterpret_cast<GroupState*>(NewStreamTable(cx, parent));
}

void DestroyStreamState(InterpContext* cx, GroupState* state) {
    DestroyStreamTable(cx, reinterpret_cast<StreamTable*>(state));
}

extern const BuiltinEntry StreamBuiltins[] = {
    {"printf", BuiltinPrintf, 1, NoUpperBound, ReadsFirst},
    {"fprintf", BuiltinFprintf, 2, NoUpperBound, ReadsSecond},
    {"sprintf", BuiltinSprintf, 2, NoUpperBound, ReadsSecond},
    {"scanf", BuiltinScanf, 1, NoUpperBound},
    {"fscanf", BuiltinFscanf, 2, NoUpperBound},
    {"sscanf", BuiltinSscanf, 2, NoUpperBound},
    {"vprintf", BuiltinVprintf, 2, 2},
    {"vfprintf", BuiltinVfprintf, 3, 3},
    {"vsprintf", BuiltinVsprintf, 3, 3},
    {"vscanf", BuiltinVscanf, 2, 2},
    {"vfscanf", BuiltinVfscanf, 3, 3},
    {"vsscanf", BuiltinVsscanf, 3, 3},
    {"fopen", BuiltinFopen, 2, 2},
    {"freopen", BuiltinFreopen, 3, 3},
    {"fclose", BuiltinFclose, 1, 1},
    {"fgets", BuiltinFgets, 1, 3},
    {"gets", BuiltinGets, 0, 1},
    {"fgetc", BuiltinFgetc, 1, 1},
    {"getc", BuiltinFgetc, 1, 1},
    {"getchar", BuiltinGetchar, 0, 0},
    {"ungetc", BuiltinUngetc, 2, 2},
    {"fputc", BuiltinFputc, 2, 2},
    {"putc", BuiltinFputc, 2, 2},
    {"putchar", BuiltinPutchar, 1, 1},
    {"fputs", BuiltinFputs, 2, 2, ReadsFirst},
    {"puts", BuiltinPuts, 1, 1, ReadsFirst},
    {"fread", BuiltinFread, 3, 3},
    {"fwrite", BuiltinFwrite, 3, 3},
    {"fseek", BuiltinFseek, 2, 3},
    {"ftell", BuiltinFtell, 1, 1},
    {"rewind", BuiltinRewind, 1, 1},
    {"fgetpos", BuiltinFgetpos, 2, 2},
    {"fsetpos", BuiltinFsetpos, 2, 2},
    {"feof", BuiltinFeof, 1, 1},
    {"ferror", BuiltinFerror, 1, 1},
    {"clearerr", BuiltinClearerr, 1, 1},
    {"fflush", BuiltinFflush, 1, 1},
    {"remove", BuiltinRemove, 1, 1},
    {"rename", BuiltinRename, 2, 2},
    {"tmpnam", BuiltinTmpnam, 0, 1},
    {"tmpfile", BuiltinTmpfile, 0, 0},
    {"perror", BuiltinPerror, 0, 1},
    {nullptr, nullptr, 0, 0},
};
