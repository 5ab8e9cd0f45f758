// Every builtin group and the constants that come with it, registered on the
// top context in one fixed order. Lookup walks the groups newest first, and
// the order decides which group's state is built from which when a nested
// run builds its own, so a new group goes into its place in this list.
#include "lib/Groups.h"
#include "core/frontend/Predefined.h"

#include "core/api/BuiltinGroups.h"
#include "lib/GroupTables.h"

#include <map>
#include <string>
#include <vector>

namespace {

struct Constant {
    const char* name;
    int32_t value;
};

// Data descriptions, data types, file attributes, the version, the options
// of Interpret and the modes of spawn.
constexpr Constant DataConstants[] = {
    {"UWORD8", -1},
    {"SWORD8", -2},
    {"UWORD16", -3},
    {"SWORD16", -4},
    {"UWORD24", -5},
    {"SWORD24", -6},
    {"UWORD32", -7},
    {"SWORD32", -8},
    {"FLOAT32", -9},
    {"FLOAT64", -10},
    {"FLOAT80", -11},
    {"VOK_UNKNOWN", 0},
    {"VOK_STRUCT", 1},
    {"VOK_BYTE", 2},
    {"VOK_INT", 3},
    {"VOK_FLOAT", 4},
    {"BIG_ENDIAN", 0}, // the machine is little-endian
    {"FATTR_RDONLY", 1},
    {"FATTR_HIDDEN", 2},
    {"FATTR_SYSTEM", 4},
    {"FATTR_SUBDIR", 16},
    {"FATTR_ARCHIVE", 32},
    {"FATTR_NORMAL", 0},
    {"VERSION_MAJOR", VersionMajor},
    {"VERSION_MINOR", VersionMinor},
    {"INTERP_FILE", 1},
    {"INTERP_TEXT", 2},
    {"INTERP_NOINHERIT_LOCAL", 4},
    {"INTERP_LOAD", 8},
    {"INTERP_NOINHERIT_GLOBAL", 32},
    {"P_WAIT", 0},
    {"P_NOWAIT", 1},
    {"P_OVERLAY", 2},
};

constexpr Constant CallingConventions[] = {{"CDECL", 55}, {"STDCALL", 66}, {"PASCAL", 77}};

constexpr Constant StreamConstants[] = {
    {"EOF", -1},
    {"SEEK_SET", 0},
    {"SEEK_CUR", 1},
    {"SEEK_END", 2},
};

constexpr Constant UtilityConstants[] = {
    {"NULL", 0},           {"FALSE", 0},        {"TRUE", 1},
    {"EXIT_FAILURE", 255}, {"EXIT_SUCCESS", 0}, {"RAND_MAX", 32767},
};

template <size_t N> void DefineAll(InterpContext* cx, const Constant (&constants)[N]) {
    for (const Constant& constant : constants)
        DefineConstant(cx, constant.name, constant.value);
}

} // namespace

void RegisterBuiltinGroups(InterpContext* cx) {
    // 1. The data group and the constants of data, files, versions and runs.
    DefineAll(cx, DataConstants);
    DefineText(cx, "VERSION_STRING", ('"' + std::string(BuildLabel) + '"').c_str());
    RegisterGroup(cx, DataBuiltins, ConstructDataState, DestroyDataState);
    // 2.-4.
    RegisterGroup(cx, KeyboardBuiltins, nullptr, nullptr);
    RegisterGroup(cx, CharBuiltins, nullptr, nullptr);
    RegisterGroup(cx, MathBuiltins, nullptr, nullptr);
    // 5. errno reads as a call, so that it always shows the latest value.
    DefineText(cx, "errno", "__errno()");
    RegisterGroup(cx, DiagnosticBuiltins, nullptr, nullptr);
    // 6. The system group keeps the modules DynamicLink loaded.
    DefineAll(cx, CallingConventions);
    RegisterGroup(cx, SystemBuiltins, ConstructSystemState, DestroySystemState);
    // 7.
    RegisterGroup(cx, VarArgBuiltins, nullptr, nullptr);
    // 8. The stream group keeps the stream table and sets stdin, stdout and
    // stderr.
    DefineAll(cx, StreamConstants);
    RegisterGroup(cx, StreamBuiltins, ConstructStreamState, DestroyStreamState);
    // 9.
    DefineAll(cx, UtilityConstants);
    RegisterGroup(cx, UtilityBuiltins, nullptr, nullptr);
    // 10. The string group keeps the string strtok works on.
    RegisterGroup(cx, StringBuiltins, ConstructStringState, DestroyStringState);
    // 11. The time group keeps the processor clock at its start.
    DefineConstant(cx, "CLOCKS_PER_SEC", 100);
    RegisterGroup(cx, TimeBuiltins, ConstructTimeState, DestroyTimeState);
    // 12. The host's groups follow (HostScreen::RegisterHostGroups).
}

void RegisterBuiltinGroups(InterpContext* cx, BuiltinRowFilter keep) {
    RegisterBuiltinGroups(cx);
    // Each group gets a copy of the rows kept; copies live as long as the
    // process, as nested runs copy the group records with their tables.
    static std::map<std::pair<const BuiltinEntry*, BuiltinRowFilter>, std::vector<BuiltinEntry>>
        copies;
    for (BuiltinGroup* group = cx->builtinGroups; group; group = group->next) {
        std::vector<BuiltinEntry>& rows = copies[{group->table, keep}];
        if (rows.empty()) {
            for (const BuiltinEntry* row = group->table; row->name; ++row)
                if (keep(row->name))
                    rows.push_back(*row);
            rows.push_back({nullptr, nullptr, 0, 0});
        }
        group->table = rows.data();
    }
}
