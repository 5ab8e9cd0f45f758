// Data descriptions: how a script value maps to raw bytes and back. Used by
// BLObGet/BLObPut, peek/poke, fread/fwrite and DynamicLink.
//
// A description is a defined non-array value: a number n >= 0 (a buffer of n
// bytes), one of the codes UWORD8 (-1) ... FLOAT80 (-11), or a structure
// whose members, in member order, are descriptions of fields that follow
// each other without padding. Multi-byte numbers are little-endian unless
// the caller asks for big-endian, which reverses each numeric field as a
// whole; buffers and structures are never reversed as a whole.
//
// Members whose names begin with "_" are padding: packing writes zeros
// there and unpacking skips them, whatever the value holds.
#pragma once

#include <cstddef>
#include <cstdint>

struct InterpContext;
struct Value;

// The numeric codes, as scripts write them (UWORD8 ... FLOAT80).
enum DataCode : int32_t {
    CodeUword8 = -1,
    CodeSword8 = -2,
    CodeUword16 = -3,
    CodeSword16 = -4,
    CodeUword24 = -5,
    CodeSword24 = -6,
    CodeUword32 = -7,
    CodeSword32 = -8,
    CodeFloat32 = -9,
    CodeFloat64 = -10,
    CodeFloat80 = -11,
};

// The largest field the engine sizes. Script offsets and sizes are 32-bit
// integers, so a description whose fields add up to more is invalid.
constexpr uint32_t MaxDescriptionBytes = 0x7FFFFFFF;

// The byte count of [description]. Raises 5116 (and fails) for an undefined
// value, an array, a number below -11, a structure with such a member at
// any depth, or fields that add up to more than MaxDescriptionBytes.
[[nodiscard]] bool DescriptionSize(InterpContext* cx, Value* description, uint32_t* size);

// Packs [value] into [field], which holds exactly the description's size in
// bytes. The value must match the description: a structure (or an undefined
// non-array, packed as zeros) for a structure, a numeric scalar for a code,
// a character array for a byte count; otherwise 5002 without a parameter
// number. On failure the field is partly written.
[[nodiscard]] bool PackValue(InterpContext* cx, Value* description, Value* value,
                             unsigned char* field, bool bigEndian);

// Unpacks [field] (the description's size in bytes) into [target]: a
// structure gets the described members (created as needed, others kept), a
// code assigns a new byte, integer or float, a byte count makes the target a
// one-dimensional byte array written from its element 0. Fails with the
// error of an assignment that the target refuses; what was written before
// stays.
[[nodiscard]] bool UnpackValue(InterpContext* cx, Value* description, const unsigned char* field,
                               Value* target, bool bigEndian);

// The truth of the global variable _BigEndianMode, read afresh for each
// conversion: 1607 when it is undefined, 1606 for a structure. A missing
// variable reads as false.
[[nodiscard]] bool ReadBigEndianMode(InterpContext* cx, bool* bigEndian);
