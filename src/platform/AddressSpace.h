// Ranges of addresses taken at a place of the caller's choosing and backed
// by memory as they fill: for structures whose parts must lie in a known
// part of the address space.
#pragma once

#include <cstddef>
#include <cstdint>

// Reserves [bytes] of address space starting exactly at [at] (both
// multiples of 64 KiB), with no memory behind it: any access faults until
// committed. Null when any of it is taken already or the system refuses.
void* ReserveAddressSpaceAt(uintptr_t at, size_t bytes);

// Backs [at, at + bytes) inside a reservation with readable, writable,
// zero-filled memory; [at] and [bytes] are multiples of 64 KiB. False when
// the system refuses. The leak checker of sanitizer builds scans committed
// memory for pointers, as it scans the heap.
[[nodiscard]] bool CommitAddressSpace(void* at, size_t bytes);
