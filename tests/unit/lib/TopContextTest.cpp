// The groups of a top context and what they set up. The constants a script
// sees are pinned by tests/scripts/constants/every_constant.vok.
#include "support/BuiltinTestSupport.h"

#include "core/api/BuiltinGroups.h"
#include "core/eval/Scope.h"
#include "core/frontend/DefineTable.h"
#include "core/frontend/Predefined.h"
#include "lib/GroupTables.h"
#include "lib/Groups.h"
#include "support/CapturingHost.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using TopContextTest = BuiltinTest;

TEST_F(TopContextTest, VersionStringIsTheQuotedBuildLabel) {
    const char* text = LookUpDefinition(cx->defines, "VERSION_STRING");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), '"' + std::string(BuildLabel) + '"');
}

TEST_F(TopContextTest, NoOtherHostsConstant) {
    EXPECT_EQ(LookUpDefinition(cx->defines, "_NTWIN_"), nullptr);
}

TEST_F(TopContextTest, GroupsInRegistrationOrderNewestFirst) {
    std::vector<const BuiltinEntry*> tables;
    for (const BuiltinGroup* group = cx->builtinGroups; group; group = group->next)
        tables.push_back(group->table);
    EXPECT_EQ(tables, (std::vector<const BuiltinEntry*>{
                          TimeBuiltins, StringBuiltins, UtilityBuiltins, StreamBuiltins,
                          VarArgBuiltins, SystemBuiltins, DiagnosticBuiltins, MathBuiltins,
                          CharBuiltins, KeyboardBuiltins, DataBuiltins}));
}

TEST_F(TopContextTest, DataGroupSetsBigEndianModeToZero) {
    Value* mode = FindLocalVariable(cx->globals, "_bigendianmode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(Describe(mode), "0");
    EXPECT_EQ(TypeOf(mode), TypeInteger);
}

} // namespace

// A filtered registration leaves out the rows the filter refuses and keeps
// every group and all other rows, in nested runs too.
TEST(FilteredRegistration, RefusedRowsAreNotFound) {
    CapturingHost host;
    InterpContext* cx = CreateTopContext(&host);
    RegisterBuiltinGroups(cx, [](const char* name) { return std::strcmp(name, "system") != 0; });
    const BuiltinGroup* group = nullptr;
    EXPECT_EQ(FindBuiltinRow(cx, "system", &group), nullptr);
    EXPECT_NE(FindBuiltinRow(cx, "printf", &group), nullptr);
    InterpContext* run = CreateChildContext(cx, nullptr, nullptr, 0, OwnAll);
    EXPECT_EQ(FindBuiltinRow(run, "system", &group), nullptr);
    EXPECT_NE(FindBuiltinRow(run, "strlen", &group), nullptr);
    DestroyContext(run);
    DestroyContext(cx);
}
