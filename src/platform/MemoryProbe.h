// Raw process memory for peek and poke. Scripts name addresses as 32-bit
// integers; an address that is not readable or writable memory must become
// an ordinary error, so every access goes through these checks instead of
// faulting.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether every byte of [address, address + count) can be read, or written,
// by this process now. A range that wraps past the end of the address space
// is neither; an empty range is both.
bool IsReadableMemory(uintptr_t address, size_t count);
bool IsWritableMemory(uintptr_t address, size_t count);

// Copies [count] bytes from [address] into [buffer]; false (the buffer
// then holds anything) when some byte is not readable.
[[nodiscard]] bool ReadMemory(uintptr_t address, void* buffer, size_t count);
// Copies [count] bytes to [address]; false, with nothing written, when some
// byte is not writable.
[[nodiscard]] bool WriteMemory(uintptr_t address, const void* bytes, size_t count);
