// Shared member names and the member cache of compiled member nodes: a
// cached look-up gives what a plain look-up gives, whatever happened to the
// structures in between.
#include "support/CaseNames.h"
#include "support/EvalTestSupport.h"

#include "core/eval/MemberNames.h"

#include <string>
#include <vector>

namespace {

using MemberNamesTest = EvalTest;

TEST_F(MemberNamesTest, OneCountedCopyPerSpelling) {
    long before = LiveMemberNameCount();
    std::vector<char*> first;
    std::vector<char*> again;
    // Enough names to grow the table several times over.
    for (int i = 0; i < 300; ++i)
        first.push_back(ShareMemberName(("m" + std::to_string(i)).c_str()));
    for (int i = 0; i < 300; ++i)
        again.push_back(ShareMemberName(("m" + std::to_string(i)).c_str()));
    char* upper = ShareMemberName("M7");
    EXPECT_EQ(LiveMemberNameCount(), before + 301);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(first[i], again[i]) << i;
        EXPECT_EQ(std::string(first[i]), "m" + std::to_string(i));
    }
    EXPECT_NE(upper, first[7]);
    EXPECT_STREQ(upper, "M7");
    for (char* name : first)
        ReleaseMemberName(name);
    EXPECT_EQ(LiveMemberNameCount(), before + 301); // each still held once
    for (char* name : again)
        ReleaseMemberName(name);
    ReleaseMemberName(upper);
    EXPECT_EQ(LiveMemberNameCount(), before);
}

// What happens between the look-up that fills the cache (member "b" of a
// structure made with `made`) and the one that uses it.
enum class Between {
    Nothing,
    AnotherStructure, // the next look-up is in `other`
    Cleared,          // the first structure's members cleared and made anew
    Released,         // the first structure freed, `other` made after it
    Grown,            // members added until the list is indexed
};

struct CacheCase {
    const char* name;
    std::vector<const char*> made;
    Between between;
    std::vector<const char*> other; // members of the second structure
};

class MemberCacheTest : public EvalTest, public ::testing::WithParamInterface<CacheCase> {
protected:
    Value* Structure(const std::vector<const char*>& names) {
        Value* structure = NewValue(TypeStructure, 0);
        for (size_t i = 0; i < names.size(); ++i)
            WriteScalar(Member(structure, names[i]), &(next_ += 10), TypeInteger);
        return structure;
    }
    static Value* Member(Value* structure, const char* name) {
        return FindMember(structure, name, true, TypeInteger, 0);
    }
    int32_t next_ = 0;
};

TEST_P(MemberCacheTest, CachedLookUpAgreesWithThePlainOne) {
    const CacheCase& c = GetParam();
    MemberCache cache{};
    Value* first = Structure(c.made);
    MemberList* firstList = MembersOf(first);
    ASSERT_EQ(CachedMember(firstList, "b", &cache), ListedMember(firstList, "b"));
    Value* second = nullptr;
    MemberList* asked = firstList;
    switch (c.between) {
    case Between::Nothing: break;
    case Between::AnotherStructure:
        second = Structure(c.other);
        asked = MembersOf(second);
        break;
    case Between::Cleared:
        ClearMembers(firstList);
        for (const char* name : c.other)
            Member(first, name);
        break;
    case Between::Released:
        ReleaseValue(first);
        first = nullptr;
        second = Structure(c.other); // may well reuse the records just freed
        asked = MembersOf(second);
        break;
    case Between::Grown:
        for (int i = 0; i < 20; ++i)
            Member(first, ("extra" + std::to_string(i)).c_str());
        break;
    }
    Value* expected = ListedMember(asked, "b");
    EXPECT_EQ(CachedMember(asked, "b", &cache), expected);
    EXPECT_EQ(CachedMember(asked, "B", &cache), expected); // and once more, from the cache
    if (first)
        ReleaseValue(first);
    if (second)
        ReleaseValue(second);
}

const CacheCase CacheCases[] = {
    {"same_list", {"a", "b", "c"}, Between::Nothing, {}},
    {"other_list_same_order", {"a", "b", "c"}, Between::AnotherStructure, {"a", "b", "c"}},
    {"other_list_other_order", {"a", "b", "c"}, Between::AnotherStructure, {"c", "b"}},
    {"other_list_other_spelling", {"a", "b"}, Between::AnotherStructure, {"a", "B"}},
    {"other_list_without_it", {"a", "b"}, Between::AnotherStructure, {"a", "c"}},
    {"other_list_indexed",
     {"a", "b"},
     Between::AnotherStructure,
     {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "b"}},
    {"cleared_and_made_anew", {"a", "b"}, Between::Cleared, {"b", "a"}},
    {"cleared_without_it", {"a", "b"}, Between::Cleared, {"a"}},
    {"released_and_reused", {"a", "b"}, Between::Released, {"x", "b"}},
    {"grown_past_the_index", {"a", "b"}, Between::Grown, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MemberCacheTest, ::testing::ValuesIn(CacheCases),
                         NamedBy<&CacheCase::name>());

} // namespace
