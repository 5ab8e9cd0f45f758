// DynamicLink(module, procedure, convention, arguments...): loads the module
// once per context, finds the procedure by name or ordinal, turns the
// arguments into integers, doubles and buffer addresses, calls, copies the
// buffers back into the script's variables and returns the 32-bit result.
#include "lib/DynamicLink.h"

#include "base/Text.h"
#include "core/api/Builtin.h"
#include "core/eval/Errors.h"
#include "core/eval/Value.h"
#include "core/frontend/CommandLine.h"
#include "lib/DataDescription.h"
#include "lib/GroupTables.h"
#include "platform/DynamicLibrary.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct LoadedModule {
    LoadedModule* next;
    LibraryHandle handle;
    std::string baseName; // as the script first wrote it
};

// The system group's state: the modules loaded in this context, newest
// first.
struct SystemGroupState {
    LoadedModule* modules = nullptr;
};

SystemGroupState* SystemStateOf(InterpContext* cx) {
    return reinterpret_cast<SystemGroupState*>(GroupStateOf(cx));
}

// The module's file name without directory and extension.
std::string BaseNameOf(const char* path) {
    FileSpec spec = SplitFileSpec(path);
    return std::string(spec.name, spec.nameLength);
}

// The handle of the module, loaded now unless a module of the same base
// name (letter case aside) was loaded in this context before, under
// whatever path: the first load wins. Raises 6100 when it cannot be loaded.
LibraryHandle FindModule(InterpContext* cx, const std::string& name) {
    SystemGroupState* state = SystemStateOf(cx);
    std::string baseName = BaseNameOf(name.c_str());
    for (LoadedModule* module = state->modules; module; module = module->next) {
        if (EqualFoldedLength(baseName.data(), baseName.size(), module->baseName.c_str()))
            return module->handle;
    }
    uint32_t error = 0;
    LibraryHandle handle = LoadDynamicLibrary(name.c_str(), &error);
    if (!handle) {
        RaiseError(cx, ErrorNumber::DllLoadFailed, int(error), name.c_str());
        return nullptr;
    }
    state->modules = new LoadedModule{state->modules, handle, baseName};
    return handle;
}

// How one script argument travels and what happens to it afterwards.
struct Marshalled {
    enum Kind { Number, OutParameter, Structure, ByteArray } kind;
    Value* variable;
    Value* description;                    // Structure
    std::unique_ptr<unsigned char[]> data; // OutParameter, Structure
    uint32_t size;                         // of data
};

// An out-parameter's buffer. The contract is 32 bits; the buffer is larger
// so that a procedure writing a long or a pointer there on a 64-bit system
// stays inside it.
constexpr uint32_t OutParameterBytes = 8;

class CallBuilder {
public:
    explicit CallBuilder(InterpContext* cx) : cx_(cx) {}

    // The arguments from position 3 on, by the marshalling rules. Stops at
    // the first that fails, after raising.
    bool Build() {
        uint32_t count = ArgCount(cx_);
        for (uint32_t index = 3; index < count; ++index) {
            if (!Add(&index))
                return false;
        }
        ResolveByteArrays();
        return true;
    }

    const std::vector<ForeignArgument>& arguments() const { return arguments_; }

    // After the call: out-parameters become integers, structures are
    // unpacked from their buffers, in argument order. Stops at the first
    // failure.
    bool CopyBack() {
        for (Marshalled& item : marshalled_) {
            if (item.kind == Marshalled::OutParameter) {
                int32_t bits = 0;
                std::memcpy(&bits, item.data.get(), sizeof bits);
                HeldValue number(NewIntValue(bits));
                if (!Assign(item.variable, cx_, number.get()))
                    return false;
            } else if (item.kind == Marshalled::Structure) {
                if (!UnpackValue(cx_, item.description, item.data.get(), item.variable, bigEndian_))
                    return false;
            }
        }
        return true;
    }

private:
    // One argument at *index; a structure consumes the description after
    // it too.
    bool Add(uint32_t* index) {
        Value* value = Arg(cx_, *index);
        ForeignArgument argument{};
        Marshalled item{Marshalled::Number, value, nullptr, nullptr, 0};
        int dimensions = DimensionsLeft(value);
        uint8_t type = TypeOf(value);
        if (dimensions == 0 && IsWholeType(type)) {
            argument.kind = ForeignArgument::Integer;
            argument.integer = ScalarAsInteger(value);
        } else if (dimensions == 0 && type == TypeFloat) {
            argument.kind = ForeignArgument::Float;
            argument.number = ScalarAsFloat(value);
        } else if (dimensions == 0 && type == TypeUndefined) {
            item.kind = Marshalled::OutParameter;
            item.size = OutParameterBytes;
            item.data.reset(new unsigned char[item.size]());
            argument.kind = ForeignArgument::Address;
            argument.address = item.data.get();
        } else if (dimensions == 0 && type == TypeStructure) {
            Value* description = Arg(cx_, ++*index);
            if (!description || !DescriptionSize(cx_, description, &item.size) ||
                !ReadBigEndianMode(cx_, &bigEndian_))
                return false;
            item.kind = Marshalled::Structure;
            item.description = description;
            // Never empty, so that the procedure gets an address of its own.
            item.data.reset(new unsigned char[item.size ? item.size : 1]());
            if (!PackValue(cx_, description, value, item.data.get(), bigEndian_))
                return false;
            argument.kind = ForeignArgument::Address;
            argument.address = item.data.get();
        } else if (dimensions == 1 && type == TypeByte) {
            // The address is taken when every argument is in (see
            // ResolveByteArrays).
            item.kind = Marshalled::ByteArray;
            argument.kind = ForeignArgument::Address;
        } else {
            return RaiseError(cx_, ErrorNumber::DllParameterType, int(*index + 1));
        }
        arguments_.push_back(argument);
        marshalled_.push_back(std::move(item));
        return true;
    }

    // Taking the address of an element stores it if it was not stored, which
    // may move the array's storage: the same array may come twice, at two
    // positions. Once every element is stored nothing moves, so the
    // addresses are taken in a second round.
    void ResolveByteArrays() {
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < marshalled_.size(); ++i) {
                if (marshalled_[i].kind == Marshalled::ByteArray)
                    arguments_[i].address = ElementAddress(marshalled_[i].variable, 0);
            }
        }
    }

    InterpContext* cx_;
    bool bigEndian_ = false;
    std::vector<ForeignArgument> arguments_;
    std::vector<Marshalled> marshalled_;
};

// The convention argument: 6102 for anything but CDECL, STDCALL and PASCAL.
bool ReadConvention(InterpContext* cx, CallingConvention* convention) {
    Value* value = CheckedArg(cx, 2, ArgCheck::Whole);
    if (!value)
        return false;
    switch (ScalarAsInteger(value)) {
    case 55: *convention = CallingConvention::Cdecl; return true;
    case 66: *convention = CallingConvention::Stdcall; return true;
    case 77: *convention = CallingConvention::Pascal; return true;
    default: return RaiseError(cx, ErrorNumber::DllConvention);
    }
}

// The procedure argument: a name when it is a one-dimensional byte array,
// else an ordinal.
struct ProcedureName {
    bool byOrdinal;
    std::string name;
    uint32_t ordinal;
};

bool ReadProcedureName(InterpContext* cx, ProcedureName* procedure) {
    Value* value = Arg(cx, 1);
    procedure->byOrdinal = !(DimensionsLeft(value) == 1 && TypeOf(value) == TypeByte);
    if (procedure->byOrdinal) {
        Value* ordinal = CheckedArg(cx, 1, ArgCheck::Whole);
        if (!ordinal)
            return false;
        procedure->ordinal = static_cast<uint32_t>(ScalarAsInteger(ordinal));
        return true;
    }
    const char* name = StringArg(cx, 1);
    if (!name)
        return false;
    procedure->name = name;
    return true;
}

ProcedureAddress FindProcedureOf(InterpContext* cx, LibraryHandle module,
                                 const ProcedureName& procedure) {
    uint32_t error = 0;
    ProcedureAddress address = procedure.byOrdinal
                                   ? FindProcedureByOrdinal(module, procedure.ordinal, &error)
                                   : FindProcedure(module, procedure.name.c_str(), &error);
    if (!address)
        RaiseError(cx, ErrorNumber::DllProcedureMissing, int(error));
    return address;
}

} // namespace

GroupState* ConstructSystemState(InterpContext* cx, GroupState* parentState) {
    // A run that owns its groups loads its modules afresh and frees them
    // when it ends, whatever its parent loaded.
    return reinterpret_cast<GroupState*>(new SystemGroupState);
}

void DestroySystemState(InterpContext* cx, GroupState* state) {
    auto* system = reinterpret_cast<SystemGroupState*>(state);
    while (LoadedModule* module = system->modules) {
        system->modules = module->next;
        FreeDynamicLibrary(module->handle);
        delete module;
    }
    delete system;
}

int BuiltinDynamicLink(InterpContext* cx) {
    CallingConvention convention = CallingConvention::Cdecl;
    ProcedureName procedure;
    if (!ReadConvention(cx, &convention) || !ReadProcedureName(cx, &procedure))
        return 0;
    // Copied: the text lives in the script's array, which later arguments
    // may move.
    const char* moduleText = StringArg(cx, 0);
    if (!moduleText)
        return 0;
    std::string moduleName = moduleText;
    LibraryHandle module = FindModule(cx, moduleName);
    ProcedureAddress address = module ? FindProcedureOf(cx, module, procedure) : nullptr;
    if (!address)
        return 0;
    CallBuilder call(cx);
    if (!call.Build())
        return 0;
    uint32_t result =
        CallProcedure(address, convention, call.arguments().data(), call.arguments().size());
    if (call.CopyBack())
        ReturnInt(cx, static_cast<int32_t>(result));
    return 0;
}
