// Directory's selection and recursion on a tree made here, and FullPath's
// rules for trailing separators and roots.
#include "lib/FileNameBuiltins.h"
#include "platform/Paths.h"
#include "support/TempPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

constexpr uint32_t ReadOnly = 1, Hidden = 2, Subdirectory = 16, Archive = 32;

void MakeFile(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("x", file);
    std::fclose(file);
}

// A hidden file without the archive attribute and a read-only one: on
// Windows by their attributes, on Linux a dot-file and a file nobody may
// write (what the Linux listing maps to those attributes).
class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = UniqueTempPath("tree");
        std::filesystem::create_directories(root_ / "sub" / "deep");
        MakeFile(root_ / "plain.txt");
        MakeFile(root_ / "sub" / "inner.txt");
        MakeFile(root_ / "sub" / "deep" / "deepest.txt");
#ifdef _WIN32
        MakeFile(root_ / "hidden.dat");
        MakeFile(root_ / "locked.txt");
        SetFileAttributesA((root_ / "hidden.dat").string().c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesA((root_ / "locked.txt").string().c_str(), FILE_ATTRIBUTE_READONLY);
        hidden_ = "hidden.dat";
#else
        MakeFile(root_ / ".hidden");
        MakeFile(root_ / "locked.txt");
        chmod((root_ / "locked.txt").string().c_str(), 0444);
        hidden_ = ".hidden";
#endif
    }
    void TearDown() override {
#ifdef _WIN32
        SetFileAttributesA((root_ / "hidden.dat").string().c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesA((root_ / "locked.txt").string().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
        std::filesystem::remove_all(root_);
    }

    std::string In(const std::string& relative) const {
        std::string path = root_.string() + PathSeparator() + relative;
        std::replace(path.begin(), path.end(), '/', PathSeparator());
        return path;
    }
    std::vector<std::string> Names(const std::string& pattern, bool recurse, uint32_t include,
                                   uint32_t required) const {
        std::vector<std::string> names;
        for (const FoundFile& file : FindFiles(In(pattern), recurse, include, required))
            names.push_back(file.name);
        return names;
    }
    const FoundFile* Find(const std::vector<FoundFile>& files, const std::string& relative) {
        for (const FoundFile& file : files) {
            if (file.name == In(relative))
                return &file;
        }
        return nullptr;
    }

    std::filesystem::path root_;
    std::string hidden_;
};

TEST_F(DirectoryTest, DefaultIncludeLeavesOutHiddenFilesWithoutArchive) {
    std::vector<FoundFile> files = FindFiles(In("*.*"), false, 49, 0);
    ASSERT_NE(Find(files, "plain.txt"), nullptr);
    ASSERT_NE(Find(files, "locked.txt"), nullptr);
    ASSERT_NE(Find(files, "sub"), nullptr);
    EXPECT_TRUE(Find(files, "locked.txt")->attributes & ReadOnly);
    EXPECT_EQ(Find(files, "sub")->attributes & Subdirectory, Subdirectory);
    EXPECT_EQ(Find(files, "plain.txt")->size, 1u);
    EXPECT_EQ(Find(files, "."), nullptr);
    EXPECT_EQ(Find(files, ".."), nullptr);
#ifdef _WIN32
    // Wine keeps the hidden attribute only where the file system can store
    // it; without it the file is an ordinary one.
    if (GetFileAttributesA(In(hidden_).c_str()) != FILE_ATTRIBUTE_HIDDEN)
        GTEST_SKIP() << "the file system keeps no hidden attribute";
    EXPECT_EQ(Find(files, hidden_), nullptr);
    // Asking for hidden files finds it.
    EXPECT_NE(Find(FindFiles(In("*.*"), false, 49 | Hidden, 0), hidden_), nullptr);
#else
    // A dot-file is hidden and also an archive, as an ordinary file is.
    ASSERT_NE(Find(files, hidden_), nullptr);
    EXPECT_EQ(Find(files, hidden_)->attributes, Hidden | Archive);
#endif
}

TEST_F(DirectoryTest, RequiredSubdirectoryGivesDirectoriesOnly) {
    EXPECT_EQ(Names("*", false, 49, Subdirectory), std::vector<std::string>{In("sub")});
    EXPECT_EQ(Names("*", true, 49, Subdirectory),
              (std::vector<std::string>{In("sub"), In("sub/deep")}));
}

TEST_F(DirectoryTest, RecursionListsADirectoryBeforeItsSubdirectories) {
    EXPECT_EQ(Names("*.txt", false, 49, 0).size(), 2u); // plain, locked
    std::vector<std::string> names = Names("*.txt", true, 49, 0);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[2], In("sub/inner.txt"));
    EXPECT_EQ(names[3], In("sub/deep/deepest.txt"));
}

TEST_F(DirectoryTest, TimesAreCalendarTimesAtTwoSeconds) {
    std::vector<FoundFile> files = FindFiles(In("plain.txt"), false, 49, 0);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].time % 2, 0);
    EXPECT_GT(files[0].time, 1600000000); // made just now
}

#ifndef _WIN32
// The search path of a subdirectory may grow past any fixed
// buffer: every file is still found, under its whole name. (Windows lists
// no path of more than MAX_PATH characters in the first place.)
TEST_F(DirectoryTest, LongRecursiveSearchPathsAreNotCut) {
    std::string relative = "sub";
    std::string longName(60, 'd');
    for (int level = 0; level < 5; ++level)
        relative += "/" + longName;
    std::filesystem::create_directories(In(relative));
    MakeFile(In(relative + "/far.txt"));
    std::vector<std::string> names = Names("*.txt", true, 49, 0);
    EXPECT_NE(std::find(names.begin(), names.end(), In(relative + "/far.txt")), names.end());
}
#endif

TEST(FullPathTest, TrailingSeparatorsAndRoots) {
    std::string here;
    ASSERT_TRUE(FullPathOf("", &here));
    EXPECT_EQ(here, FullPath("."));
    std::string separator(1, PathSeparator());
    std::string full;
    ASSERT_TRUE(FullPathOf("dir" + separator, &full));
    EXPECT_EQ(full, here + separator + "dir" + separator);
    ASSERT_TRUE(FullPathOf("dir", &full));
    EXPECT_EQ(full, here + separator + "dir");
#ifdef _WIN32
    ASSERT_TRUE(FullPathOf("C:\\", &full));
    EXPECT_EQ(full, "C:\\");
    ASSERT_TRUE(FullPathOf("C:\\dir\\..\\", &full));
    EXPECT_EQ(full, "C:\\");
#else
    ASSERT_TRUE(FullPathOf("/", &full));
    EXPECT_EQ(full, "/");
    ASSERT_TRUE(FullPathOf("/dir/../", &full));
    EXPECT_EQ(full, "/");
#endif
    EXPECT_FALSE(FullPathOf(std::string(259, 'a'), &full)); // too long once full
    EXPECT_FALSE(FullPathOf(std::string(300, 'a'), &full));
}

} // namespace
