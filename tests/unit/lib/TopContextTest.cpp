// The groups of a top context and what they set up. The constants a script
// sees are pinned by tests/scripts/constants/every_constant.vok.
#include "support/BuiltinTestSupport.h"

#include "core/eval/Scope.h"
#include "core/frontend/DefineTable.h"
#include "core/frontend/Predefined.h"
#include "lib/GroupTables.h"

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
