// The shared record of the two format engines (printf and scanf families).
//
// How a handler uses them. An output handler (printf, sprintf, vfprintf, ...)
// wraps its values in an ArgumentSource (the call's ArgList after the format,
// or a va_list) and calls FormatOutput (PrintEngine.h) with the format text;
// on success it hands the std::string to the host or a stream, or writes it
// into argument 0 with StoreFormattedText; on failure the error has been
// raised and it returns without a result. A scan handler (scanf, sscanf, ...)
// builds the same kind of source for its targets and a ScanInput (ScanInput.h)
// over its string or stream and calls ScanFormatted (ScanEngine.h); the
// targets are retyped and stored, and the result is the count to ReturnInt.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct InterpContext;
struct Value;

// What a conversion asks of the value it takes. The builtin adapters map
// Numeric and String onto the argument checks of the same names (error 5002);
// Target is a scan target, taken unchecked.
enum class FormatNeed : uint8_t { Numeric, String, Target };

// Where the values of one call come from. Adapters exist for a builtin's
// argument list and for a script va_list; tests use a plain array.
class ArgumentSource {
public:
    // The value for the `index`-th conversion that takes one (0 for the first
    // value after the format), checked as `need` asks. Borrowed: the source
    // keeps owning it. Returns null after raising (1404 for a value that was
    // not passed, 5002 for a failed check, 5109 beyond a va_list).
    virtual Value* NextArgument(InterpContext* cx, uint32_t index, FormatNeed need) = 0;

protected:
    ~ArgumentSource() = default;
};

enum class ItemKind : uint8_t {
    Char,            // output: the byte to print; input: the byte read
    Int,             // output only: a "*" width or precision
    Long,            // a 32-bit integer
    Double,          // a 64-bit float
    StringPointer,   // output only: the characters of a byte array
    StringBuffer,    // input only: size + 1 bytes for "%s" and "%["
    CharacterBuffer, // input only: exactly size bytes for "%c" with a width
};

struct FormatItem {
    Value* value = nullptr; // borrowed from the argument source
    bool storeBack = false; // input targets
    ItemKind kind = ItemKind::Long;
    uint32_t size = 0; // buffers: the size asked for
    union {
        uint8_t byte;
        int32_t whole;
        double real;
    } data{};
    std::vector<char> buffer; // string and character buffers
    // Output: offset just past this item's conversion character in the
    // rewritten format; 0 for a "*" item, which belongs to the next one.
    size_t formatEnd = 0;
};

// One call of an engine. It owns its copies and buffers, so that retyping a
// target (which may be the very variable holding the format or the input
// text) cannot pull storage from under the walk.
struct FormatJob {
    FormatJob(const char* format, ArgumentSource* source) : sourceFormat(format), source(source) {}

    std::string sourceFormat;
    std::string rewritten; // what the formatting or scanning routine reads
    ArgumentSource* source;
    uint32_t nextIndex = 0; // values taken so far
    std::vector<FormatItem> items;
    // Scan targets as they were before the walk retyped them (a copy, or
    // null for one that was undefined), to be put back when input ends
    // before the first conversion. Owned.
    std::vector<std::pair<Value*, Value*>> originals;
};
