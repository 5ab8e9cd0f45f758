// Allocation that never returns null: running out of memory is the one fatal
// error (message 0003, exit code 255). Operator new reports it the same way
// once the program location is set (which installs the new-handler).
#pragma once

#include <cstddef>

void* AllocateOrDie(size_t size);
void* ReallocateOrDie(void* block, size_t size);
void FreeMemory(void* block);

// Owned copies of texts, freed with FreeMemory.
char* CopyText(const char* text);
char* CopyText(const char* text, size_t length);

// The new-handler: reports 0003 and ends the process.
void InstallOutOfMemoryHandler();
