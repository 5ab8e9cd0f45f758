// The definitions every script sees, and the groups of a top context.
#include "support/BuiltinTestSupport.h"

#include "core/eval/Scope.h"
#include "core/frontend/DefineTable.h"
#include "core/frontend/Predefined.h"
#include "lib/GroupTables.h"

#include <string>
#include <vector>

namespace {

// Looks into the context that BuiltinTest sets up and checks its definitions, its builtin groups
// and one of its globals. Each row pairs a name with the text it must expand to; the parameterized
// test runs once per row, looks the name up in cx->defines and compares characters, so nothing is
// evaluated. The tests after the table use the same fixture under another name and cover what a
// row cannot express: a computed text, an absent name, the order of the groups and a variable.
struct ConstantCase {
    const char* name;
    const char* text;
};

class PredefinedConstantsTest : public BuiltinTest,
                                public ::testing::WithParamInterface<ConstantCase> {};

TEST_P(PredefinedConstantsTest, TopContextDefinesIt) {
    const ConstantCase& c = GetParam();
    const char* text = LookUpDefinition(cx->defines, c.name);
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_STREQ(text, c.text) << c.name;
}

// The stored text must match exactly, so errno is expected as the call __errno() and not as a
// number. gtest names these cases by position, so a row put in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, PredefinedConstantsTest,
    ::testing::Values(
        ConstantCase{"_NTCON_", "1"}, ConstantCase{"UWORD8", "-1"}, ConstantCase{"SWORD8", "-2"},
        ConstantCase{"UWORD16", "-3"}, ConstantCase{"SWORD16", "-4"}, ConstantCase{"UWORD24", "-5"},
        ConstantCase{"SWORD24", "-6"}, ConstantCase{"UWORD32", "-7"}, ConstantCase{"SWORD32", "-8"},
        ConstantCase{"FLOAT32", "-9"}, ConstantCase{"FLOAT64", "-10"},
        ConstantCase{"FLOAT80", "-11"}, ConstantCase{"VOK_UNKNOWN", "0"},
        ConstantCase{"VOK_STRUCT", "1"}, ConstantCase{"VOK_BYTE", "2"},
        ConstantCase{"VOK_INT", "3"}, ConstantCase{"VOK_FLOAT", "4"},
        ConstantCase{"BIG_ENDIAN", "0"}, ConstantCase{"FATTR_RDONLY", "1"},
        ConstantCase{"FATTR_HIDDEN", "2"}, ConstantCase{"FATTR_SYSTEM", "4"},
        ConstantCase{"FATTR_SUBDIR", "16"}, ConstantCase{"FATTR_ARCHIVE", "32"},
        ConstantCase{"FATTR_NORMAL", "0"}, ConstantCase{"VERSION_MAJOR", "2"},
        ConstantCase{"VERSION_MINOR", "10"}, ConstantCase{"INTERP_FILE", "1"},
        ConstantCase{"INTERP_TEXT", "2"}, ConstantCase{"INTERP_NOINHERIT_LOCAL", "4"},
        ConstantCase{"INTERP_LOAD", "8"}, ConstantCase{"INTERP_NOINHERIT_GLOBAL", "32"},
        ConstantCase{"P_WAIT", "0"}, ConstantCase{"P_NOWAIT", "1"}, ConstantCase{"P_OVERLAY", "2"},
        ConstantCase{"errno", "__errno()"}, ConstantCase{"CDECL", "55"},
        ConstantCase{"STDCALL", "66"}, ConstantCase{"PASCAL", "77"}, ConstantCase{"EOF", "-1"},
        ConstantCase{"SEEK_SET", "0"}, ConstantCase{"SEEK_CUR", "1"}, ConstantCase{"SEEK_END", "2"},
        ConstantCase{"NULL", "0"}, ConstantCase{"FALSE", "0"}, ConstantCase{"TRUE", "1"},
        ConstantCase{"EXIT_FAILURE", "255"}, ConstantCase{"EXIT_SUCCESS", "0"},
        ConstantCase{"RAND_MAX", "32767"}, ConstantCase{"CLOCKS_PER_SEC", "100"},
        // Definitions ignore letter case, so eof stands for EOF too.
        ConstantCase{"eof", "-1"}, ConstantCase{"Errno", "__errno()"}));

using TopContextTest = BuiltinTest;

TEST_F(TopContextTest, VersionStringIsTheQuotedBuildLabel) {
    const char* text = LookUpDefinition(cx->defines, "VERSION_STRING");
    // Null has to end the test here, since building a std::string from it below would be
    // undefined.
    ASSERT_NE(text, nullptr);
    // The quotes belong to the definition itself, so the name expands to a string literal.
    EXPECT_EQ(std::string(text), '"' + std::string(BuildLabel) + '"');
}

TEST_F(TopContextTest, NoOtherHostsConstant) {
    EXPECT_EQ(LookUpDefinition(cx->defines, "_NTWIN_"), nullptr);
}

TEST_F(TopContextTest, GroupsInRegistrationOrderNewestFirst) {
    std::vector<const BuiltinEntry*> tables;
    for (const BuiltinGroup* group = cx->builtinGroups; group; group = group->next)
        tables.push_back(group->table);
    // Compares table addresses in list order. The newest group stands first, so DataBuiltins at
    // the end was registered first, and a newly registered last group needs its entry at the
    // front.
    EXPECT_EQ(tables, (std::vector<const BuiltinEntry*>{
                          TimeBuiltins, StringBuiltins, UtilityBuiltins, StreamBuiltins,
                          VarArgBuiltins, SystemBuiltins, DiagnosticBuiltins, MathBuiltins,
                          CharBuiltins, KeyboardBuiltins, DataBuiltins}));
}

TEST_F(TopContextTest, DataGroupSetsBigEndianModeToZero) {
    // The lower-case spelling is deliberate input: variable lookup has to ignore letter case as
    // well.
    Value* mode = FindLocalVariable(cx->globals, "_bigendianmode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(Describe(mode), "0");
    EXPECT_EQ(TypeOf(mode), TypeInteger);
}

} // namespace
