/*
 * Wraps the C heap so that failure ends in FatalError instead of a null result, and routes C++
 * allocation failures to the same message through the new-handler and the terminate handler.
 */
#include "base/Memory.h"

#include "base/Fatal.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

void* AllocateOrDie(size_t size) {
    // A zero size becomes 1, since malloc(0) may return null and would look like exhaustion.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        FatalError(ErrorNumber::OutOfMemory);
    return block;
}

void* ReallocateOrDie(void* block, size_t size) {
    // With size 0, realloc may free the block and return null, hence the minimum of 1.
    void* grown = std::realloc(block, size ? size : 1);
    if (!grown)
        FatalError(ErrorNumber::OutOfMemory);
    return grown;
}

void FreeMemory(void* block) { std::free(block); }

char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(AllocateOrDie(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* CopyText(const char* text) { return CopyText(text, std::strlen(text)); }

void InstallOutOfMemoryHandler() {
    std::set_new_handler([] { FatalError(ErrorNumber::OutOfMemory); });
    // A container asked for more than it can ever hold throws without
    // calling the new-handler; that is running out of memory too.
    std::set_terminate([] {
        try {
            if (std::exception_ptr failure = std::current_exception())
                std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            FatalError(ErrorNumber::OutOfMemory);
        } catch (const std::length_error&) {
            FatalError(ErrorNumber::OutOfMemory);
        } catch (...) {
        }
        // Reached for other exceptions and when terminate runs without one.
        std::abort();
    });
}
