#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// dlopen and dlsym say what went wrong only as text; the numbers are the
// ones Windows gives for the same failures.
LibraryHandle Open(const std::string& name) { return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL); }

bool IsBareBaseName(const char* name) {
    return *name && !std::strchr(name, '/') && !std::strchr(name, '.');
}

} // namespace

LibraryHandle LoadDynamicLibrary(const char* name, uint32_t* error) {
    // dlopen takes an empty name for the program itself, which names no
    // module on Windows.
    LibraryHandle library = *name ? Open(name) : nullptr;
    if (!library && IsBareBaseName(name))
        library = Open("lib" + std::string(name) + ".so");
    if (!library)
        *error = ModuleNotFoundError;
    return library;
}

void FreeDynamicLibrary(LibraryHandle library) { dlclose(library); }

ProcedureAddress FindProcedure(LibraryHandle library, const char* name, uint32_t* error) {
    ProcedureAddress procedure = dlsym(library, name);
    if (!procedure)
        *error = ProcedureNotFoundError;
    return procedure;
}

ProcedureAddress FindProcedureByOrdinal(LibraryHandle, uint32_t, uint32_t* error) {
    *error = ProcedureNotFoundError;
    return nullptr;
}

uint32_t CallProcedure(ProcedureAddress procedure, CallingConvention convention,
                       const ForeignArgument* arguments, size_t count) {
    // Integers are widened to the 64-bit integer registers and stack slots
    // (sign-extended), so that a procedure reading an int or a long sees the
    // number; addresses keep all 64 bits; floats go as doubles.
    std::vector<ffi_type*> types(count);
    std::vector<int64_t> integers(count);
    std::vector<void*> slots(count);
    for (size_t i = 0; i < count; ++i) {
        size_t from = convention == CallingConvention::Pascal ? count - 1 - i : i;
        const ForeignArgument& argument = arguments[from];
        switch (argument.kind) {
        case ForeignArgument::Integer:
            types[i] = &ffi_type_sint64;
            integers[i] = argument.integer;
            slots[i] = &integers[i];
            break;
        case ForeignArgument::Float:
            types[i] = &ffi_type_double;
            slots[i] = const_cast<double*>(&argument.number);
            break;
        case ForeignArgument::Address:
            types[i] = &ffi_type_pointer;
            slots[i] = const_cast<void**>(&argument.address);
            break;
        }
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), &ffi_type_sint64,
                     types.data()) != FFI_OK)
        return 0;
    ffi_arg result = 0;
    ffi_call(&cif, FFI_FN(procedure), &result, slots.data());
    return static_cast<uint32_t>(result);
}
