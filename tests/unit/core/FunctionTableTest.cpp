// Replaced definitions: records that nothing reaches any more are freed, the
// ones a resolved call names or a running call holds stay.
#include "support/EvalTestSupport.h"

#include "base/Text.h"
#include "core/frontend/FunctionTable.h"
#include "core/frontend/TokenNode.h"

#include <algorithm>

namespace {

using FunctionTableTest = EvalTest;

bool IsRetired(const FunctionTable* table, const FunctionDef* def) {
    return std::find(table->retired.begin(), table->retired.end(), def) != table->retired.end();
}

bool RetiresName(const FunctionTable* table, const char* name) {
    return std::any_of(table->retired.begin(), table->retired.end(),
                       [&](const FunctionDef* def) { return EqualFolded(def->name, name); });
}

void Replace(InterpContext* cx, const char* name, int times) {
    for (int i = 0; i < times; ++i)
        RegisterFunction(cx, NewScriptFunction(nullptr), name, true);
}

TEST_F(FunctionTableTest, RetiredRecordsGoUnlessNamedOrHeld) {
    FunctionTable* table = cx->functions;
    FunctionDef* named = RegisterFunction(cx, NewScriptFunction(nullptr), "g", true);
    TokenNode* call = NewTokenAfter(nullptr);
    call->code = TOK_CALL_RESOLVED;
    call->operand.function = named;
    FunctionDef* held = RegisterFunction(cx, NewScriptFunction(nullptr), "h", true);
    HoldFunction(held);
    Replace(cx, "G", 1);
    Replace(cx, "H", 1);
    Replace(cx, "f", 1000);

    EXPECT_LT(table->retired.size(), 200u);
    EXPECT_TRUE(IsRetired(table, named));
    EXPECT_TRUE(IsRetired(table, held));
    EXPECT_TRUE(named->detached);
    // Through the record it names, the call still finds what has the name now.
    FunctionDef* now = FindFunction(cx, named->name, false);
    ASSERT_NE(now, nullptr);
    EXPECT_STREQ(now->name, "G");

    ReleaseFunction(held);
    DeleteToken(call);
    Replace(cx, "f", 1000);
    EXPECT_LT(table->retired.size(), 200u);
    EXPECT_FALSE(RetiresName(table, "g"));
    EXPECT_FALSE(RetiresName(table, "h"));
}

} // namespace
