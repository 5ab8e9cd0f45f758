#include "platform/DynamicLibrary.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

ProcedureAddress AsAddress(FARPROC procedure) {
    return reinterpret_cast<ProcedureAddress>(reinterpret_cast<uintptr_t>(procedure));
}

void AppendWords(std::vector<uint32_t>* words, const ForeignArgument& argument) {
    switch (argument.kind) {
    case ForeignArgument::Integer: words->push_back(static_cast<uint32_t>(argument.integer)); break;
    case ForeignArgument::Address:
        words->push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument.address)));
        break;
    case ForeignArgument::Float: {
        // The double as it lies in memory: its low half at the lower address.
        uint32_t halves[2];
        std::memcpy(halves, &argument.number, sizeof halves);
        words->push_back(halves[0]);
        words->push_back(halves[1]);
        break;
    }
    }
}

// Copies the words to a fresh block at the top of the stack (word 0 at the
// lowest address, where the first pushed-last argument belongs), calls, and
// takes the stack pointer back from a register the procedure must preserve,
// so that a procedure removing too many or too few words, or none, leaves
// the caller intact. A procedure that returns a floating-point number
// leaves it on the FPU stack, which nobody here pops: the FPU is
// reinitialised with its control word kept, so later arithmetic does not
// overflow that stack.
uint32_t CallWithWords(ProcedureAddress procedure, const uint32_t* words, size_t count) {
    uint32_t result;
    uint16_t control = 0;
    asm volatile("movl %%esp, %%edi\n\t"
                 "leal 0(,%%ecx,4), %%eax\n\t"
                 "subl %%eax, %%esp\n\t"
                 "andl $-16, %%esp\n\t"
                 "jecxz 2f\n"
                 "1:\n\t"
                 "movl -4(%%esi,%%ecx,4), %%eax\n\t"
                 "movl %%eax, -4(%%esp,%%ecx,4)\n\t"
                 "loop 1b\n"
                 "2:\n\t"
                 "call *%%edx\n\t"
                 "movl %%edi, %%esp\n\t"
                 "fnstcw %[control]\n\t"
                 "fninit\n\t"
                 "fldcw %[control]\n\t"
                 : "=a"(result), "+c"(count), "+S"(words), "+d"(procedure), [control] "+m"(control)
                 :
                 : "edi", "memory", "cc");
    return result;
}

} // namespace

LibraryHandle LoadDynamicLibrary(const char* name, uint32_t* error) {
    // A module that cannot be loaded is a script error, not a dialog box
    // waiting for someone to close it.
    DWORD oldMode = 0;
    bool modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode);
    HMODULE module = LoadLibraryA(name);
    DWORD lastError = GetLastError();
    if (modeSet)
        SetThreadErrorMode(oldMode, nullptr);
    if (!module)
        *error = lastError;
    return module;
}

void FreeDynamicLibrary(LibraryHandle library) { FreeLibrary(static_cast<HMODULE>(library)); }

ProcedureAddress FindProcedure(LibraryHandle library, const char* name, uint32_t* error) {
    FARPROC procedure = GetProcAddress(static_cast<HMODULE>(library), name);
    if (!procedure)
        *error = GetLastError();
    return AsAddress(procedure);
}

ProcedureAddress FindProcedureByOrdinal(LibraryHandle library, uint32_t ordinal, uint32_t* error) {
    // The ordinal travels in place of the name pointer; a number that does
    // not fit in 16 bits would be read as a pointer to a name.
    if (ordinal == 0 || ordinal > 0xFFFF) {
        *error = ProcedureNotFoundError;
        return nullptr;
    }
    FARPROC procedure = GetProcAddress(static_cast<HMODULE>(library), MAKEINTRESOURCEA(ordinal));
    if (!procedure)
        *error = GetLastError();
    return AsAddress(procedure);
}

uint32_t CallProcedure(ProcedureAddress procedure, CallingConvention convention,
                       const ForeignArgument* arguments, size_t count) {
    std::vector<uint32_t> words;
    words.reserve(count * 2);
    if (convention == CallingConvention::Pascal) {
        // The first argument is pushed first and so lies highest.
        for (size_t i = count; i-- > 0;)
            AppendWords(&words, arguments[i]);
    } else {
        for (size_t i = 0; i < count; ++i)
            AppendWords(&words, arguments[i]);
    }
    return CallWithWords(procedure, words.data(), words.size());
}
