// Reading environment variables: one entry or several per variable, literal
// text or plain text, and the entries that cannot be read (6090).
#include "support/CaseNames.h"
#include "support/EvalTestSupport.h"

#include "core/eval/EnvironmentScope.h"

#include <vector>

namespace {

// One row: the environment handed to the scope, the variable looked up in it, and what that
// variable should become.
struct EnvironmentCase {
    std::vector<const char*> entries;
    const char* name;
    const char* expected; // Describe() of the variable, or null for 6090
};

class EnvironmentScopeTest : public EvalTest,
                             public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(EnvironmentScopeTest, BindsFromEntries) {
    const EnvironmentCase& c = GetParam();
    std::vector<const char*> entries = c.entries;
    // No count is passed along, so a null pointer has to mark the end of the entries.
    entries.push_back(nullptr);
    // BindEnvironmentVariable is not given the scope, so the scope must exist before the first
    // lookup.
    EnvironmentScope* scope = CreateEnvironmentScope(entries.data());
    Value* variable = BindEnvironmentVariable(cx, c.name);
    if (c.expected) {
        ASSERT_NE(variable, nullptr) << host.output;
        EXPECT_EQ(Describe(variable), c.expected);
        EXPECT_EQ(BindEnvironmentVariable(cx, c.name), variable); // found the second time
    } else {
        // An entry that cannot be read gives a null variable as well as the message in the host's
        // output.
        EXPECT_EQ(variable, nullptr);
        EXPECT_NE(host.output.find("6090: Error parsing Environment Variable"), std::string::npos);
    }
    DestroyEnvironmentScope(scope);
}

// Text that is not a literal as a whole stays text, as 12abc does, and names match in any case, so
// Path answers for PATH. In the LIST row 0x2 is index 2 and 01 is index 1; element 0, which no
// entry sets, becomes 0. A.X=2 after A=1 leaves a structure in place of the number. In the last
// row L[0]=5 comes first, and abc then cannot join it as an element.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvironmentScopeTest,
    ::testing::Values(
        EnvironmentCase{{"A=5"}, "A", "5"}, EnvironmentCase{{"A=1.5"}, "A", "1.5f"},
        EnvironmentCase{{"A=12"}, "A", "12"}, EnvironmentCase{{"A=12abc"}, "A", "\"12abc\""},
        EnvironmentCase{{"A=\"x\\ty\""}, "A", "\"x\ty\""},
        EnvironmentCase{{"A={1,2}"}, "A", "[1,2]"},
        EnvironmentCase{{"A=C:\\TOOLS"}, "A", "\"C:\\TOOLS\""},
        EnvironmentCase{{"A="}, "A", "\"\""}, EnvironmentCase{{"AB=1"}, "A", "undefined"},
        EnvironmentCase{{"Path=/bin"}, "PATH", "\"/bin\""},
        EnvironmentCase{{"POINT.X=1", "OTHER=3", "POINT.Y=2"}, "POINT", "{X=1,Y=2}"},
        EnvironmentCase{{"P.IN.X=1"}, "P", "{IN={X=1}}"},
        EnvironmentCase{{"LIST[0]=4", "LIST[1]=5"}, "LIST", "[4,5]"},
        EnvironmentCase{{"LIST[0x2]=4", "LIST[01]=3"}, "LIST", "[0,3,4]"},
        EnvironmentCase{{"M[1][0]=3"}, "M", "[[0],[3]]"},
        EnvironmentCase{{"S[1].X=7"}, "S", "[{},{X=7}]"},
        EnvironmentCase{{"A=1", "A.X=2"}, "A", "{X=2}"}, EnvironmentCase{{"A.=1"}, "A", nullptr},
        EnvironmentCase{{"A.1X=1"}, "A", nullptr}, EnvironmentCase{{"A[-1]=1"}, "A", nullptr},
        EnvironmentCase{{"A[1=1"}, "A", nullptr}, EnvironmentCase{{"A[1]x"}, "A", nullptr},
        EnvironmentCase{{"L[0]=5", "L[1]=abc"}, "L", nullptr}),
    NamedBy<&EnvironmentCase::name>());

} // namespace
