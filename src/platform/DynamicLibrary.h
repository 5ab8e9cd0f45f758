// Dynamic libraries for DynamicLink: loading a module, finding one of its
// procedures, and calling it with arguments that a script built.
//
// The interpreter passes arguments as 32-bit integers, doubles and buffer
// addresses and reads back a 32-bit result. Windows pushes them as 32-bit
// stack words in the convention asked for; Linux has one native convention
// and calls through libffi (see docs/platforms.md).
#pragma once

#include <cstddef>
#include <cstdint>

using LibraryHandle = void*;
using ProcedureAddress = void*;

// The error numbers that the platform has no better number for: Linux uses
// them for every failure of dlopen and dlsym, and both platforms for an
// ordinal that cannot be one.
constexpr uint32_t ModuleNotFoundError = 126;
constexpr uint32_t ProcedureNotFoundError = 127;

// Loads the module named exactly as written. On Linux a name without a
// directory and without an extension is tried as lib<name>.so as well.
// Null, with the system's error number in *error, when it cannot be loaded.
LibraryHandle LoadDynamicLibrary(const char* name, uint32_t* error);
// Releases one load of the module.
void FreeDynamicLibrary(LibraryHandle library);

// The exported procedure of that name, or null with the error number.
ProcedureAddress FindProcedure(LibraryHandle library, const char* name, uint32_t* error);
// The procedure exported under that ordinal, or null with the error number.
// Ordinals are 16-bit numbers; Linux has none, so it always fails there.
ProcedureAddress FindProcedureByOrdinal(LibraryHandle library, uint32_t ordinal, uint32_t* error);

enum class CallingConvention {
    Cdecl,   // last argument pushed first, the caller removes them
    Stdcall, // last argument pushed first, the procedure removes them
    Pascal,  // first argument pushed first, the procedure removes them
};

struct ForeignArgument {
    enum Kind : uint8_t { Integer, Float, Address } kind;
    int32_t integer; // Integer
    double number;   // Float: two stack words on Windows, low half first
    void* address;   // Address: a buffer the procedure may read and write
};

// Calls the procedure with the arguments in script order and returns its
// 32-bit result (the result register). Any number of arguments; the stack is
// as it was afterwards whatever the procedure removed from it.
uint32_t CallProcedure(ProcedureAddress procedure, CallingConvention convention,
                       const ForeignArgument* arguments, size_t count);
