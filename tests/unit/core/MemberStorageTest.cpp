// Shared member names, the member cache of compiled member nodes and the
// parent links of shared rows. A cached member look-up gives what a plain
// look-up gives, whatever happened to the structures in between.
#include "support/CaseNames.h"
#include "support/EvalTestSupport.h"

#include "core/eval/MemberNames.h"

#include <string>
#include <tuple>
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

namespace {

// A member's handle held by a running call (a binding of its own) while its
// structure goes: the handle keeps what the member held and takes new
// values, and its release frees the rest.
enum class Gone {
    Released,   // the structure was a temporary, now released
    Undefined,  // the structure variable made undefined
    Reassigned, // the structure variable given a number
    Copied,     // the structure variable given another structure
};

struct HeldMemberCase {
    const char* name;
    std::vector<const char*> values; // assigned to the member in turn
    const char* inner;               // assign to member.inner instead, if set
    int32_t element;                 // assign to member[element] instead, if not -1
    const char* expected;
};

class HeldMemberTest : public EvalTest,
                       public ::testing::WithParamInterface<std::tuple<HeldMemberCase, Gone>> {};

TEST_P(HeldMemberTest, HandleOutlivesItsStructure) {
    const auto& [c, gone] = GetParam();
    Value* structure = gone == Gone::Released ? NewValue(TypeStructure, 0) : Var("s");
    Field(structure, "before");
    Value* member = Field(structure, "m");
    Set(Field(structure, "after"), Lit("1"));
    for (const char* value : c.values) {
        Value* target = member;
        if (c.inner)
            target = Field(member, c.inner);
        else if (c.element >= 0)
            target = At(member, c.element);
        Set(target, Lit(value));
    }
    ASSERT_EQ(Describe(member), c.expected);
    AddBinding(member); // the running call's hold
    switch (gone) {
    case Gone::Released: ReleaseValue(structure); break;
    case Gone::Undefined: Undefine(structure); break;
    case Gone::Reassigned: Set(structure, Lit("2")); break;
    case Gone::Copied: {
        Value* other = Var("other");
        Set(Field(other, "m"), Lit("3"));
        Set(structure, other);
        EXPECT_EQ(Describe(structure), "{m=3}");
        break;
    }
    }
    EXPECT_EQ(Describe(member), c.expected);
    Set(member, Lit("{7,8}"));
    EXPECT_EQ(Describe(member), "[7,8]");
    Set(member, Lit("\"text\""));
    EXPECT_EQ(Describe(member), "\"text\"");
    DropBinding(member);
    if (member->bindingWord == 0)
        ReleaseValue(member); // as the call's unpin does
}

const HeldMemberCase HeldMemberCases[] = {
    {"undefined", {}, nullptr, -1, "undefined"},
    {"integer", {"5"}, nullptr, -1, "5"},
    {"float", {"1.5"}, nullptr, -1, "1.5f"},
    {"integer_kept_as_integer", {"5", "7.75"}, nullptr, -1, "7"},
    {"text", {"\"abc\""}, nullptr, -1, "\"abc\""},
    {"integer_then_text", {"5", "\"abc\""}, nullptr, -1, "\"abc\""},
    {"text_then_integer", {"\"abc\"", "5"}, nullptr, -1, "5"},
    {"array", {"{1,2}"}, nullptr, -1, "[1,2]"},
    {"element_made_array", {"9"}, nullptr, 2, "[0,0,9]"},
    {"structure", {"4"}, "inner", -1, "{inner=4}"},
};

std::string HeldMemberName(const ::testing::TestParamInfo<std::tuple<HeldMemberCase, Gone>>& info) {
    static const char* const gone[] = {"released", "undefined", "reassigned", "copied"};
    return std::string(std::get<0>(info.param).name) + "_" +
           gone[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldMemberTest,
                         ::testing::Combine(::testing::ValuesIn(HeldMemberCases),
                                            ::testing::Values(Gone::Released, Gone::Undefined,
                                                              Gone::Reassigned, Gone::Copied)),
                         HeldMemberName);

using MemberValueTest = EvalTest;

// A structure copy holds copies of every kind of member, in the same order,
// and a change to the copy leaves the original alone; a member retyped in
// the copy or the original keeps its place in the order.
TEST_F(MemberValueTest, CopiesAreIndependentAndKeepTheOrder) {
    Value* s = Var("s");
    Set(Field(s, "i"), Lit("1"));
    Set(Field(s, "f"), Lit("2.5"));
    Set(Field(s, "t"), Lit("\"ab\""));
    Set(Field(s, "a"), Lit("{3,4}"));
    Set(Field(Field(s, "inner"), "x"), Lit("5"));
    const std::string made = "{i=1,f=2.5f,t=\"ab\",a=[3,4],inner={x=5}}";
    ASSERT_EQ(Describe(s), made);
    Value* copy = Var("copy");
    Set(copy, s);
    EXPECT_EQ(Describe(copy), made);
    EXPECT_EQ(Compare(copy, s), 0);
    Set(Field(copy, "i"), Lit("\"now text\""));
    Set(Field(Field(copy, "inner"), "x"), Lit("6"));
    Set(Field(s, "f"), Lit("{7}"));
    EXPECT_EQ(Describe(copy), "{i=\"now text\",f=2.5f,t=\"ab\",a=[3,4],inner={x=6}}");
    EXPECT_EQ(Describe(s), "{i=1,f=[7],t=\"ab\",a=[3,4],inner={x=5}}");
    EXPECT_NE(Compare(copy, s), 0);
}

// The member lists of a structure array live in its slots and move when it
// grows; a cached look-up made before the move must not find its member at
// the old address, where another array's structure may now be.
TEST_F(MemberValueTest, CachedLookUpAfterAStructureArrayMoved) {
    Value* r = Var("r");
    Set(Field(At(r, 0), "a"), Lit("1"));
    Set(Field(At(r, 0), "b"), Lit("2"));
    MemberCache cache{};
    MemberList* first = StoredElementMembers(r, 0);
    ASSERT_EQ(CachedMember(first, "b", &cache), ListedMember(first, "b"));
    At(r, 1000); // the slots move
    Value* q = Var("q");
    Set(Field(At(q, 0), "b"), Lit("3"));
    Set(Field(At(q, 0), "a"), Lit("4"));
    for (Value* array : {q, r}) {
        MemberList* members = StoredElementMembers(array, 0);
        Value* found = CachedMember(members, "b", &cache);
        EXPECT_EQ(found, ListedMember(members, "b"));
        EXPECT_EQ(Int(found), array == q ? 3 : 2);
    }
}

// A second handle on a member's scalar shares its storage while the member
// lives and keeps it after the structure goes.
TEST_F(MemberValueTest, SecondHandleOnAScalarOutlivesTheStructure) {
    Value* s = NewValue(TypeStructure, 0);
    Value* member = FindMember(s, "m", true, TypeInteger, 0);
    Value* view = ElementOf(member, 0, false);
    int32_t nine = 9;
    WriteScalar(view, &nine, TypeInteger);
    EXPECT_EQ(Int(member), 9);
    ReleaseValue(s);
    EXPECT_EQ(Int(view), 9);
    ReleaseValue(view);
}

// Structures nested far deeper than the stack could follow in calls are
// freed all the same.
TEST_F(MemberValueTest, DeeplyNestedStructuresAreFreed) {
    Value* s = NewValue(TypeStructure, 0);
    Value* at = s;
    for (int i = 0; i < 200000; ++i)
        at = Field(at, "next");
    Set(at, Lit("1"));
    ReleaseValue(s);
}

} // namespace
