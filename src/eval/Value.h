// Values and their shared storage.
//
// A Value is a handle: a block of storage plus a position in its first
// dimension. Arrays are shared on assignment (two handles on one block), and
// an array plus an integer is the same block seen from another position.
// Numbers and structures are copied. Blocks are reference counted explicitly;
// nothing here counts behind the caller's back.
#pragma once

#include <cstddef>
#include <cstdint>

struct InterpContext;
struct DataBlock;
struct Member;

// Data type codes, visible to scripts as VOK_UNKNOWN ... VOK_FLOAT.
enum DataType : uint8_t {
    TypeUndefined = 0,
    TypeStructure = 1,
    TypeByte = 2,
    TypeInteger = 3,
    TypeFloat = 4,
};

constexpr uint8_t ElementSizeOf(uint8_t type) {
    return type == TypeStructure ? 4 : type == TypeInteger ? 4 : type == TypeFloat ? 8 : 1;
}

constexpr int MaxDimensions = 255;
constexpr int MaxBindings = 0x7FFF;

// The members of one structure, in creation order.
struct MemberList {
    Member* head;
    Member* tail;
};

// One slot of a block with two or more dimensions: a sub-array of one
// dimension less and a position in it. The slot owns one reference.
struct SubArrayRef {
    DataBlock* block;
    int32_t position;
};

// A multi-dimensional block whose slot `index` refers to the block that holds
// this link. Used only to carry type, dimension and string-mark changes up.
struct ParentLink {
    ParentLink* next;
    DataBlock* parent;
    int32_t index;
};

struct DataBlock {
    int32_t refCount;
    uint8_t type;
    uint8_t elementSize;
    uint8_t isString;   // once set, never cleared
    uint8_t dimensions; // 0 for a scalar
    union {
        uint8_t byteValue;
        int32_t intValue;
        double floatValue;
        MemberList* members; // scalar structure
        void* elements;      // arrays: element storage, null when there is none
    } storage;
    uint32_t length;     // arrays: number of element slots
    int32_t firstIndex;  // arrays: index of the first slot
    ParentLink* parents;
};

struct Value {
    DataBlock* block;
    int32_t position;
    uint16_t bindingWord; // top bit: isElement; low 15 bits: bindings
    uint32_t isLiteralText;

    static constexpr uint16_t ElementBit = 0x8000;
    bool IsElement() const { return (bindingWord & ElementBit) != 0; }
    int Bindings() const { return bindingWord & ~ElementBit; }
    // An Lvalue is bound to a name or is an element reference.
    bool IsLvalue() const { return bindingWord != 0; }
};

struct Member {
    Member* next;
    char* name; // as first written
    Value* value;
};

// --- Creation and release -------------------------------------------------

Value* NewValue(uint8_t type, int dimensions);
Value* NewIntValue(int32_t number);
void ReleaseValue(Value* value);

// Reference counting of blocks (the counting stays explicit and local).
void RetainBlock(DataBlock* block);
void ReleaseBlock(DataBlock* block);

// --- Shape ----------------------------------------------------------------

// Block dimensions minus one for an element reference.
int DimensionsLeft(const Value* value);
inline bool IsScalar(const Value* value) { return DimensionsLeft(value) == 0; }
inline bool IsArray(const Value* value) { return DimensionsLeft(value) > 0; }
inline uint8_t TypeOf(const Value* value) { return value->block->type; }
inline bool IsNumericType(uint8_t type) { return type >= TypeByte && type <= TypeFloat; }
inline bool IsWholeType(uint8_t type) { return type == TypeByte || type == TypeInteger; }

// --- Assignment -----------------------------------------------------------

// Assigns with the conversion, sharing and structure-copy rules; the source
// must be defined. Fails (with the error raised) when the target cannot take
// the source's shape.
bool Assign(Value* target, InterpContext* cx, Value* source);
bool IsDefined(const Value* value, InterpContext* cx);

// --- Literals -------------------------------------------------------------

// Parses a number, a quoted literal or a {list} at `text`. When a literal is
// found (and, with `wholeText`, nothing else follows it) the target is
// assigned from it and `*end` points after it; returns whether a value was
// assigned. Finding no literal is not an error.
bool ParseLiteral(Value* target, InterpContext* cx, const char* text, bool wholeText,
                  const char** end);

// --- Elements -------------------------------------------------------------

// Reads or writes element position + index of an array (growing it as
// needed), converting between the block's type and the buffer's type (byte,
// integer or float).
bool ReadElement(Value* value, int32_t index, void* buffer, uint8_t bufferType);
bool WriteElement(Value* value, int32_t index, const void* buffer, uint8_t bufferType);

// --- Bytes ----------------------------------------------------------------

// Copies raw bytes into a byte array from position + start on, growing it,
// then restores the string terminator if the block is marked.
void WriteBytes(Value* value, const void* bytes, int32_t start, size_t count);

// Number of Value handles and blocks currently allocated, for leak checks.
long LiveValueCount();
long LiveBlockCount();
