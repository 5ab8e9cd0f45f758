// Names for the generated cases of table-driven suites, so that CTest names
// are the same from build to build and can be picked with -R.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// The case's index, then the letters and digits of a text of the case (its
// code, say), every other run of characters as one "_", cut to 48
// characters: "3_x_1_2_3". A case is picked with -R 'Suite/Test.Name/3_'.
std::string CaseName(size_t index, std::string_view text);

// A name generator that takes the text from the member [field] of the case.
template <auto field> struct NamedBy {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.index, info.param.*field);
    }
};
