// Element storage of arrays. Every byte of array storage is allocated here,
// so that one place decides where script-visible memory lives (scripts see
// element addresses as 32-bit integers through pointer, peek and poke).
#pragma once

#include <cstddef>

// Never null; running out of memory is fatal (0003).
void* AllocateElements(size_t bytes);
// Keeps the first min(oldBytes, newBytes) bytes; never null.
void* ReallocateElements(void* storage, size_t oldBytes, size_t newBytes);
void FreeElements(void* storage);
