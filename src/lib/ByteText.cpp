#include "lib/ByteText.h"

#include "eval/Value.h"

#include <algorithm>
#include <cstring>

std::string_view TextView(Value* value, int32_t from) {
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
