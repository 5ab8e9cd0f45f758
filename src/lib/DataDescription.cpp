// The data-description engine: sizes, packing and unpacking.
#include "lib/DataDescription.h"

#include "core/api/Builtin.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Scope.h"
#include "core/eval/Value.h"

#include <algorithm>
#include <cstring>

namespace {

// ShapeOf fills in its number only for a numeric scalar, so code handling Structure must not read
// it. Invalid covers arrays, non-numeric scalars and numbers below the last code.
enum class Shape { Buffer, Number, Structure, Invalid };

// What kind of field a description stands for; for a buffer or a number the
// integer it reads as.
Shape ShapeOf(Value* description, int32_t* number) {
    if (!IsScalar(description))
        return Shape::Invalid;
    uint8_t type = TypeOf(description);
    if (type == TypeStructure)
        return Shape::Structure;
    if (!IsNumericType(type))
        return Shape::Invalid;
    *number = ScalarAsInteger(description);
    if (*number >= 0)
        return Shape::Buffer;
    // Codes count down from -1 to CodeFloat80 (-11), so -11 is still a number and -12 is invalid.
    return *number >= CodeFloat80 ? Shape::Number : Shape::Invalid;
}

// The three floats have fixed sizes. The integer codes come in unsigned and signed pairs, so
// integer division gives both the same size: -3 gives 4 / 2 = 2, -4 gives 5 / 2 = 2, and -8 gives
// 9 / 2 = 4. Pass only codes that ShapeOf accepted as Number.
uint32_t CodeSize(int32_t code) {
    switch (code) {
    case CodeFloat32: return 4;
    case CodeFloat64: return 8;
    case CodeFloat80: return 10;
    default: return static_cast<uint32_t>((1 - code) / 2);
    }
}

// Signed integers are the even codes -2 to -8. The lower bound keeps out CodeFloat64, which is
// even as well.
bool IsSignedCode(int32_t code) { return code >= CodeSword32 && code % 2 == 0; }

bool IsPadding(const Member* member) { return member->name[0] == '_'; }

// The size without raising; false for an invalid description.
bool SizeOf(Value* description, uint64_t* size) {
    int32_t number = 0;
    switch (ShapeOf(description, &number)) {
    case Shape::Buffer: *size = static_cast<uint64_t>(number); return true;
    case Shape::Number: *size = CodeSize(number); return true;
    case Shape::Structure: {
        uint64_t total = 0;
        // Member sizes are added up recursively. A structure without members has size 0 and is
        // valid.
        for (Member* member = NextMember(description, nullptr); member;
             member = NextMember(description, member)) {
            uint64_t part = 0;
            if (!SizeOf(member->value, &part))
                return false;
            // Both operands are at most MaxDescriptionBytes here, so the 64-bit sum cannot wrap
            // before it is checked.
            total += part;
            // Stop before a deep structure of huge buffers could overflow.
            if (total > MaxDescriptionBytes)
                return false;
        }
        *size = total;
        return true;
    }
    case Shape::Invalid: break;
    }
    return false;
}

// A description that DescriptionSize has accepted; every member is valid.
uint32_t KnownSize(Value* description) {
    // The result of SizeOf is ignored, which is why the description must have been accepted first.
    // The cast then loses nothing, since an accepted size fits in 31 bits.
    uint64_t size = 0;
    SizeOf(description, &size);
    return static_cast<uint32_t>(size);
}

// Shifting makes the result independent of the host's byte order: 0x1234 with size 2 is stored as
// 34 12. Higher bytes are dropped, and size must not exceed 8, the width of the shifted value.
void StoreLittleEndian(unsigned char* field, uint64_t bits, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i)
        field[i] = static_cast<unsigned char>(bits >> (8 * i));
}

uint64_t LoadLittleEndian(const unsigned char* field, uint32_t size) {
    uint64_t bits = 0;
    // Each byte is widened before the shift. As a plain int it could not be shifted by 32 or more,
    // which the upper half of a double needs.
    for (uint32_t i = 0; i < size; ++i)
        bits |= uint64_t(field[i]) << (8 * i);
    return bits;
}

bool PackNumber(InterpContext* cx, int32_t code, Value* value, unsigned char* field,
                bool bigEndian) {
    // The check comes before any write, so a value of the wrong type leaves this field untouched.
    if (!CheckValue(cx, value, ArgCheck::Numeric))
        return false;
    uint32_t size = CodeSize(code);
    if (code == CodeFloat32) {
        float single = static_cast<float>(ScalarAsFloat(value));
        uint32_t bits;
        std::memcpy(&bits, &single, sizeof bits);
        StoreLittleEndian(field, bits, 4);
    } else if (code == CodeFloat64 || code == CodeFloat80) {
        // An 80-bit field carries the double in its first eight bytes; the
        // two bytes after it are zero.
        double number = ScalarAsFloat(value);
        uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        std::memset(field, 0, size);
        StoreLittleEndian(field, bits, 8);
    } else {
        // Signed and unsigned codes pack alike, keeping the low bytes without a range check: 300
        // (0x12C) in a one-byte field becomes 0x2C, or 44.
        StoreLittleEndian(field, static_cast<uint32_t>(ScalarAsInteger(value)), size);
    }
    // The whole field is reversed, so a big-endian 80-bit number starts with its two zero bytes,
    // followed by the double from its highest byte down. UnpackedNumber relies on this same
    // layout.
    if (bigEndian)
        std::reverse(field, field + size);
    return true;
}

bool PackBuffer(InterpContext* cx, uint32_t size, Value* value, unsigned char* field) {
    if (!CheckValue(cx, value, ArgCheck::Bytes))
        return false;
    // The sum is a byte count, computed in 64 bits so that adding 1 cannot overflow, and a
    // negative one counts as 0. With 3 bytes stored and size 5, three are copied and two zeroed;
    // with 9 stored, only the first 5 are copied.
    int64_t stored = int64_t(GetSpan(value, nullptr)) + 1;
    uint32_t count =
        stored < int64_t(size) ? static_cast<uint32_t>(std::max<int64_t>(stored, 0)) : size;
    if (count < size)
        std::memset(field + count, 0, size - count);
    // ElementAddress can store an element that was not there, so it is not called when nothing is
    // to be copied.
    if (count > 0)
        std::memcpy(field, ElementAddress(value, 0), count);
    return true;
}

bool PackStructure(InterpContext* cx, Value* description, Value* value, unsigned char* field,
                   bool bigEndian) {
    // This case must come before the Struct check. It zeroes the whole field at once, nested
    // structures included; an array of undefined type does not qualify.
    if (TypeOf(value) == TypeUndefined && IsScalar(value)) {
        std::memset(field, 0, KnownSize(description));
        return true;
    }
    if (!CheckValue(cx, value, ArgCheck::Struct))
        return false;
    for (Member* member = NextMember(description, nullptr); member;
         member = NextMember(description, member)) {
        uint32_t size = KnownSize(member->value);
        // Passing false only looks the member up, so packing does not add members to the script's
        // value. A missing member is zeroed like padding, but one that exists and does not match
        // its description fails the whole pack.
        Value* part =
            IsPadding(member) ? nullptr : FindMember(value, member->name, false, TypeUndefined, 0);
        if (!part)
            std::memset(field, 0, size);
        else if (!PackValue(cx, member->value, part, field, bigEndian))
            return false;
        // The field advances for padding and missing members too. With members of UWORD8, a 3-byte
        // padding buffer and UWORD32, the offsets are 0, 1 and 4.
        field += size;
    }
    return true;
}

Value* UnpackedNumber(int32_t code, const unsigned char* field, bool bigEndian) {
    uint32_t size = CodeSize(code);
    // Ten bytes hold the largest code, CodeFloat80. The copy is needed because the reversal must
    // not change the caller's field.
    unsigned char bytes[10];
    std::memcpy(bytes, field, size);
    if (bigEndian)
        std::reverse(bytes, bytes + size);
    // Only the first eight bytes count. For an 80-bit field this drops the two filler bytes, which
    // the reversal has already moved to the end.
    uint64_t bits = LoadLittleEndian(bytes, std::min<uint32_t>(size, 8));
    if (code == CodeFloat32) {
        uint32_t singleBits = static_cast<uint32_t>(bits);
        float single;
        std::memcpy(&single, &singleBits, sizeof single);
        return NewFloatValue(single);
    }
    if (code == CodeFloat64 || code == CodeFloat80) {
        double number;
        std::memcpy(&number, &bits, sizeof number);
        return NewFloatValue(number);
    }
    // UWORD8 alone yields a byte value; SWORD8 and the wider integer codes yield integers.
    if (code == CodeUword8) {
        Value* byte = NewValue(TypeByte, 0);
        uint8_t low = static_cast<uint8_t>(bits);
        static_cast<void>(WriteScalar(byte, &low, TypeByte));
        return byte;
    }
    uint32_t number = static_cast<uint32_t>(bits);
    uint32_t sign = uint32_t(1) << (8 * size - 1);
    // Sign extension for fields narrower than the 32-bit result. For SWORD16, 0xFFFE has the sign
    // bit 0x8000 set, so the upper 16 bits are filled and the result is -2; UWORD16 gives 65534.
    if (IsSignedCode(code) && size < 4 && (number & sign))
        number |= ~((sign << 1) - 1);
    // A UWORD32 above 0x7FFFFFFF comes out negative, since script integers are signed.
    return NewIntValue(static_cast<int32_t>(number));
}

bool UnpackStructure(InterpContext* cx, Value* description, const unsigned char* field,
                     Value* target, bool bigEndian) {
    if (!Retype(target, cx, TypeStructure, 0))
        return false;
    for (Member* member = NextMember(description, nullptr); member;
         member = NextMember(description, member)) {
        if (!IsPadding(member)) {
            Value* part = FindMember(target, member->name, true, TypeUndefined, 0);
            if (!UnpackValue(cx, member->value, field, part, bigEndian))
                return false;
        }
        // This stands outside the condition so that skipped padding still moves the field on.
        field += KnownSize(member->value);
    }
    return true;
}

} // namespace

bool DescriptionSize(InterpContext* cx, Value* description, uint32_t* size) {
    uint64_t bytes = 0;
    // Call this before packing or unpacking: the structure functions step through the field with
    // KnownSize, which does not report errors. The size is written only on success.
    if (!SizeOf(description, &bytes) || bytes > MaxDescriptionBytes)
        return RaiseError(cx, ErrorNumber::InvalidDataDescription);
    *size = static_cast<uint32_t>(bytes);
    return true;
}

bool PackValue(InterpContext* cx, Value* description, Value* value, unsigned char* field,
               bool bigEndian) {
    int32_t number = 0;
    // PackStructure calls back into this function for each member it packs, so nesting follows the
    // description. Byte order is not passed to buffers, which have none.
    switch (ShapeOf(description, &number)) {
    case Shape::Buffer: return PackBuffer(cx, static_cast<uint32_t>(number), value, field);
    case Shape::Number: return PackNumber(cx, number, value, field, bigEndian);
    case Shape::Structure: return PackStructure(cx, description, value, field, bigEndian);
    case Shape::Invalid: break;
    }
    return RaiseError(cx, ErrorNumber::InvalidDataDescription);
}

bool UnpackValue(InterpContext* cx, Value* description, const unsigned char* field, Value* target,
                 bool bigEndian) {
    int32_t number = 0;
    switch (ShapeOf(description, &number)) {
    case Shape::Buffer:
        if (!Retype(target, cx, TypeByte, 1))
            return false;
        // A count of 0 writes nothing, but the target has already become a byte array.
        WriteBytes(target, field, 0, static_cast<size_t>(number));
        return true;
    case Shape::Number: {
        HeldValue unpacked(UnpackedNumber(number, field, bigEndian));
        return Assign(target, cx, unpacked.get());
    }
    case Shape::Structure: return UnpackStructure(cx, description, field, target, bigEndian);
    case Shape::Invalid: break;
    }
    return RaiseError(cx, ErrorNumber::InvalidDataDescription);
}

bool ReadBigEndianMode(InterpContext* cx, bool* bigEndian) {
    Value* mode = FindVariable(cx->globals, "_BigEndianMode");
    if (!mode) {
        *bigEndian = false;
        return true;
    }
    return Truth(mode, cx, bigEndian);
}
