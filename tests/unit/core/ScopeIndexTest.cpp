// Scopes long enough to be searched through their index: the first entry of
// a name wins in any letter case, before and after entries move.
#include "support/EvalTestSupport.h"

#include "core/eval/Scope.h"

#include <string>
#include <vector>

namespace {

using ScopeIndexTest = EvalTest;

TEST_F(ScopeIndexTest, FirstEntryOfANameWinsAtEverySize) {
    Scope* scope = NewScope(nullptr);
    std::vector<Value*> owned;
    std::vector<Value*> aliases;
    std::vector<std::string> aliasNames; // an alias entry does not copy its name
    aliasNames.reserve(100);
    for (int i = 0; i < 100; ++i) {
        std::string name = "name" + std::to_string(i);
        owned.push_back(AddVariable(scope, name.c_str()));
        aliases.push_back(Keep(NewIntValue(i)));
        aliasNames.push_back(i % 2 ? "NAME" + std::to_string(i) : name);
        AddAlias(scope, aliases.back(), aliasNames.back().c_str());
        // Every name so far, first entries only, while the scope grows past
        // the size at which it is indexed.
        for (int j = 0; j <= i; j += 7) {
            std::string upper = "NAME" + std::to_string(j);
            EXPECT_EQ(FindLocalVariable(scope, upper.c_str()), owned[j]) << i << " " << j;
        }
    }
    EXPECT_EQ(FindLocalVariable(scope, "name100"), nullptr);

    // The owned entries move on; the aliases stay and are found now.
    Scope* below = NewScope(nullptr);
    Value* earlier = AddVariable(below, "name5");
    MoveOwnedEntries(scope, below);
    for (int j = 0; j < 100; j += 9) {
        std::string name = "Name" + std::to_string(j);
        EXPECT_EQ(FindLocalVariable(scope, name.c_str()), aliases[j]) << j;
        EXPECT_EQ(FindLocalVariable(below, name.c_str()), j == 5 ? earlier : owned[j]) << j;
    }
    DestroyScope(scope);
    DestroyScope(below);
}

} // namespace
