// Shared member names, the member cache of compiled member nodes and the
// parent links of shared rows. A cached member look-up gives what a plain
// look-up gives, whatever happened to the structures in between.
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

namespace {

// A row placed in slots of several two-dimensional arrays and taken out of
// some again: a change of shape made through the row reaches exactly the
// arrays that still hold it, however many slots of each do (one parent is
// kept in the row's block, more in a list).
struct Placement {
    int parent;
    int slot;
    bool place; // or replace the row there by an array of its own
};

struct ParentCase {
    const char* name;
    std::vector<Placement> steps;
};

class ParentLinkTest : public EvalTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ParentLinkTest, ShapeChangesReachTheArraysThatHoldTheRow) {
    constexpr int Parents = 3;
    Value* row = Var("row");
    Set(row, Lit("{1,2}"));
    Value* parents[Parents];
    bool holds[Parents][4] = {};
    for (int p = 0; p < Parents; ++p) {
        parents[p] = Var(("m" + std::to_string(p)).c_str());
        Set(At(At(parents[p], 3), 0), Lit("0")); // two dimensions, slots 0 to 3
    }
    for (const Placement& step : GetParam().steps) {
        Set(At(parents[step.parent], step.slot), step.place ? row : Lit("{9}"));
        holds[step.parent][step.slot] = step.place;
    }
    MarkString(row);
    At(At(row, 0), 1); // the row gains a dimension
    for (int p = 0; p < Parents; ++p) {
        bool held = holds[p][0] || holds[p][1] || holds[p][2] || holds[p][3];
        EXPECT_EQ(parents[p]->block->isString != 0, held) << p;
        EXPECT_EQ(DimensionsLeft(parents[p]), held ? 3 : 2) << p;
    }
}

const ParentCase ParentCases[] = {
    {"one_slot", {{0, 0, true}}},
    {"three_slots_of_one_array", {{0, 0, true}, {0, 1, true}, {0, 3, true}}},
    {"taken_out_of_its_only_slot", {{0, 1, true}, {0, 1, false}}},
    {"two_slots_one_taken_out", {{0, 1, true}, {0, 2, true}, {0, 1, false}}},
    {"two_arrays", {{0, 0, true}, {1, 0, true}}},
    {"second_array_after_two_slots", {{0, 0, true}, {0, 1, true}, {1, 2, true}}},
    {"first_of_two_arrays_taken_out", {{0, 0, true}, {1, 0, true}, {0, 0, false}}},
    {"three_arrays_middle_taken_out_and_back",
     {{0, 0, true}, {1, 1, true}, {2, 2, true}, {1, 1, false}, {0, 3, true}, {1, 0, true}}},
    {"all_taken_out", {{0, 0, true}, {1, 0, true}, {1, 0, false}, {0, 0, false}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParentLinkTest, ::testing::ValuesIn(ParentCases),
                         NamedBy<&ParentCase::name>());

} // namespace
