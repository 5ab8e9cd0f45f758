#include "lib/ByteText.h"

#include "core/eval/Value.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes from `at` to the end of the storage of a one-dimensional byte
// array that the handle itself stands for (not an element), read from the
// block as GetSpan and ElementAddress would find them; null when `at` lies
// outside what the array stores.
const char* StoredBytes(const Value* value, int32_t at, size_t* available) {
    const DataBlock* block = value->block;
    int64_t first = block->firstIndex;
    auto minimum = static_cast<int32_t>(first - value->position);
    auto maximum = static_cast<int32_t>(first + int64_t(block->length) - 1 - value->position);
    if (at < minimum || at > maximum || !block->storage.elements)
        return nullptr;
    auto index =
        static_cast<int32_t>(static_cast<uint32_t>(value->position) + static_cast<uint32_t>(at));
    *available = size_t(int64_t(maximum) - at + 1);
    return static_cast<const char*>(block->storage.elements) + (int64_t(index) - first);
}

} // namespace

std::string_view TextView(Value* value, int32_t from) {
    if (!value->IsElement() && value->block->dimensions == 1 && value->block->type == TypeByte) {
        size_t available = 0;
        const char* bytes = StoredBytes(value, from, &available);
        if (!bytes)
            return {};
        const void* zero = std::memchr(bytes, 0, available);
        return {bytes, zero ? size_t(static_cast<const char*>(zero) - bytes) : available};
    }
    int32_t minimum = 0;
    int32_t maximum = GetSpan(value, &minimum);
    if (from < minimum || from > maximum)
        return {};
    const auto* bytes = static_cast<const char*>(ElementAddress(value, from));
    if (!bytes)
        return {};
    size_t available = size_t(int64_t(maximum) - from + 1);
    const void* zero = std::memchr(bytes, 0, available);
    return {bytes, zero ? size_t(static_cast<const char*>(zero) - bytes) : available};
}

std::string TextFrom(Value* value, int32_t from) { return std::string(TextView(value, from)); }

std::string BytesFrom(Value* value, int32_t count) {
    std::string bytes(size_t(std::max(count, 0)), '\0');
    int32_t minimum = 0;
    int32_t maximum = GetSpan(value, &minimum);
    int64_t first = std::max(0, minimum);
    int64_t last = std::min<int64_t>(maximum, int64_t(count) - 1);
    const void* stored = first <= last ? ElementAddress(value, int32_t(first)) : nullptr;
    if (stored)
        std::memcpy(&bytes[size_t(first)], stored, size_t(last - first + 1));
    return bytes;
}
