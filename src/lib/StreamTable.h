// Streams as scripts see them: plain integers that identify an open C
// library stream, validated against the table of the running context and its
// ancestors. Each context that owns its builtin groups has a table: the
// streams it opened (closed when it ends) and the state of the three
// standard streams (put back when it ends).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct InterpContext;
struct Value;

// The identities of the standard streams, held by stdin, stdout and stderr.
constexpr int32_t StdinIdentity = 1;
constexpr int32_t StdoutIdentity = 2;
constexpr int32_t StderrIdentity = 3;

struct StdStreamEntry {
    std::optional<std::string> redirectName; // none: on the console
    const char* mode;
    const char* variableName;
    FILE* stream;
};

struct OpenedStream {
    int32_t identity;
    FILE* file;
};

struct StreamTable {
    StreamTable* parent = nullptr;
    std::vector<OpenedStream> opened; // newest last
    InterpContext* context = nullptr;
    StdStreamEntry standard[3];
};

// A table for `cx`, below `parent` (null for a top context); makes the
// variables stdin, stdout and stderr in the context's globals.
StreamTable* NewStreamTable(InterpContext* cx, StreamTable* parent);
// Closes the table's streams, newest first, and puts the standard streams
// back as the parent had them.
void DestroyStreamTable(InterpContext* cx, StreamTable* table);

// The C stream of a stream value, or null after raising 5102.
FILE* StreamOfValue(InterpContext* cx, StreamTable* table, Value* value);

// The stream table of a call of a stream builtin, and the C stream of its
// argument `index` (null after raising).
StreamTable* CallStreamTable(InterpContext* cx);
FILE* StreamArgument(InterpContext* cx, uint32_t index);

// fopen: the stream value (a new integer Value), or the integer 0.
Value* OpenStream(InterpContext* cx, StreamTable* table, const char* name, const char* mode);
// freopen on a validated stream value; the same value or 0.
Value* ReopenStream(InterpContext* cx, StreamTable* table, Value* stream, const char* name,
                    const char* mode);
// fclose: 0 for a standard stream (put back on what the parent had), else
// the C library's result.
int CloseStream(InterpContext* cx, StreamTable* table, FILE* file);
// Whether the stream is open for reading (the standard output and error
// streams only after a script reopened them so).
bool StreamIsReadable(const FILE* file);
// tmpfile: a listed stream on a temporary file removed when it is closed.
Value* OpenTemporaryStream(InterpContext* cx, StreamTable* table);
