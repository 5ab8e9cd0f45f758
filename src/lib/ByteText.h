// Reading the bytes of a byte-array argument as far as the array stores
// them: from the element it refers to, never growing it, with zeros where it
// stores nothing. The string and time groups read texts this way, so that a
// text is always bounded even when its array has been cut short.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Value;

// The bytes stored from index `from` (relative to the value's position) up
// to the first zero or the end of the storage.
std::string TextFrom(Value* value, int32_t from = 0);
// The same bytes in place: valid until the array next grows or shrinks, so
// only for reading before anything is written.
std::string_view TextView(Value* value, int32_t from = 0);

// Bytes 0 to count - 1, zeros for indices the array does not store.
std::string BytesFrom(Value* value, int32_t count);
