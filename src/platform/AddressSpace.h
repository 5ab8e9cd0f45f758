// A range of addresses taken once and backed by memory as it is needed:
// structures that name their parts by offset from a fixed base can grow
// without ever moving.
#pragma once

#include <cstddef>

// Reserves [bytes] of address space starting at a multiple of [alignment]
// (a power of two, at least a page), with no memory behind it: any access
// faults until committed. Null when the system has no such range.
void* ReserveAddressSpace(size_t bytes, size_t alignment);

// Backs [at, at + bytes) inside a reservation with readable, writable,
// zero-filled memory; [at] and [bytes] are multiples of the page size.
// False when the system refuses. The leak checker of sanitizer builds scans
// committed memory for pointers, as it scans the heap.
[[nodiscard]] bool CommitAddressSpace(void* at, size_t bytes);
