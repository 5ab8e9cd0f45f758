// Temporary file names for tests. The same tests run at once in several
// processes (the native, sanitizer and Windows builds, and ctest's parallel
// jobs), so every name carries the test's name and a random part.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

inline std::string UniqueTempPath(const std::string& name) {
    static std::random_device device;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(device()));
    return ::testing::TempDir() + (test ? test->name() : "test") + "_" + tag + "_" + name;
}
