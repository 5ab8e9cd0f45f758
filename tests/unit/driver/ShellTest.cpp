// The shell's filters, run in-process: the shell reads its keys from a
// capturing host and runs in a folder made for each test, whose AutoLoad.vok
// installs the filters.
#include "base/Memory.h"
#include "driver/Startup.h"
#include "support/CapturingHost.h"
#include "support/TempPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// An extended key arrives as two codes, a zero and then the key's own code. The filter gets them
// as one call, with c 75 and extended 1.
constexpr int32_t Left[] = {0, 75};

class ShellTest : public ::testing::Test {
protected:
    // The folder must exist before it becomes the current one, and it must be current before
    // Write, which opens names relative to it. The current folder belongs to the whole process, so
    // the old one is kept for TearDown. hello.vok prints its last argument, which lets a test see
    // in the output which command line ran.
    void SetUp() override {
        folder_ = UniqueTempPath("shell");
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        Write("hello.vok", "main(argc, argv) { printf(\"<hello %s>\", argv[argc - 1]); }");
    }
    // Leaves the folder before deleting it, since some platforms refuse to remove a process's
    // current folder.
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    // The assertion returns from this helper only: a failed open marks the test as failed, but the
    // test body goes on.
    void Write(const char* name, const std::string& text) {
        FILE* file = std::fopen(name, "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    // A newline is queued as 13, the code that ends a line at the prompt. The cast keeps
    // characters above 127 from becoming negative key codes.
    void Type(const std::string& text) {
        for (char c : text)
            host_.keys.push_back(c == '\n' ? 13 : static_cast<unsigned char>(c));
    }
    void Press(const int32_t (&codes)[2]) {
        host_.keys.push_back(codes[0]);
        host_.keys.push_back(codes[1]);
    }
    // Runs the shell until the keys run out; its exit code.
    int Shell() {
        // RunCommandLine takes a writable char pointer, so it gets a heap copy of the empty text,
        // which stays owned here and is freed after the run. With no command on the line the shell
        // reads its commands from host_.keys.
        char* empty = CopyText("");
        int code = RunCommandLine(empty, &host_);
        FreeMemory(empty);
        return code;
    }

    CapturingHost host_;
    std::filesystem::path folder_, previous_;
};

// With 0 as its second argument, ShellFilterCharacter leaves out the printing keys, so 'a' (97)
// must never show up.
TEST_F(ShellTest, CharacterFilterWithoutAllKeysSeesOnlyKeysThatPrintNothing) {
    Write("AutoLoad.vok", "seen(line, position, c, extended, printable) {"
                          "  printf(\"<%d %d %d %d>\", c, extended, printable, position); }\n"
                          "ShellFilterCharacter(\"seen\", 0);\n");
    Type("ab");
    Press(Left);
    Type("\n");
    EXPECT_EQ(Shell(), 0);
    EXPECT_EQ(host_.output.find("<97"), std::string::npos) << host_.output;
    // The numbers are c, extended, printable and position. Left is seen at position 2, behind
    // "ab"; it moves the cursor back, so Enter is then seen at position 1.
    EXPECT_NE(host_.output.find("<75 1 0 2>"), std::string::npos) << host_.output;
    EXPECT_NE(host_.output.find("<13 0 0 1>"), std::string::npos) << host_.output;
    EXPECT_TRUE(host_.errors.empty()) << host_.errors;
}

// With 1 as the second argument the filter gets printing keys too. Setting c to 0 drops the key
// and any other value replaces it: "hexllQ" loses its x and ends in o, so the line reads "hello".
TEST_F(ShellTest, CharacterFilterCanSwallowAndChangeKeys) {
    Write("AutoLoad.vok", "keys(line, position, c, extended, printable) {"
                          "  if (c == 'x') c = 0; else if (c == 'Q') c = 'o'; }\n"
                          "ShellFilterCharacter(\"keys\", 1);\n");
    Type("hexllQ\nexit\n");
    EXPECT_EQ(Shell(), 0);
    EXPECT_NE(host_.output.find("hello\n"), std::string::npos) << host_.output;
    EXPECT_NE(host_.output.find("<hello "), std::string::npos) << host_.output;
}

// The filter's parameters refer to the shell's own line and cursor, so assigning to them changes
// both. Tab is 9, and position 9 is also the end of "hello tab", which has nine characters.
TEST_F(ShellTest, CharacterFilterRewritesTheLine) {
    // A true result draws the changed line again from its start.
    Write("AutoLoad.vok",
          "complete(line, position, c, extended, printable) {"
          "  if (c != 9) return 0; line = \"hello tab\"; position = 9; return 1; }\n"
          "ShellFilterCharacter(\"complete\", 0);\n");
    Type("h\t\n");
    EXPECT_EQ(Shell(), 0);
    EXPECT_NE(host_.output.find("<hello tab>"), std::string::npos) << host_.output;
}

TEST_F(ShellTest, CommandFilterRewritesAndEmptiesLines) {
    // An emptied line runs nothing: "missing" would start nothing either,
    // but a script of that name is there to show that it did not run.
    Write("missing.vok", "main() { printf(\"<missing ran>\"); }");
    Write("AutoLoad.vok", "filter(line) {"
                          "  if (!strcmp(line, \"greet\")) line = \"hello filtered\";"
                          "  else if (!strcmp(line, \"missing\")) line[0] = 0; }\n"
                          "ShellFilterCommand(\"filter\");\n");
    Type("greet\nmissing\nexit\n");
    EXPECT_EQ(Shell(), 0);
    EXPECT_NE(host_.output.find("<hello filtered>"), std::string::npos) << host_.output;
    EXPECT_EQ(host_.output.find("<missing ran>"), std::string::npos) << host_.output;
}

// The second installation returns "first", the name it replaces. The third fails with 1403 and
// leaves "second" in place, so whatever is typed runs as "hello second".
TEST_F(ShellTest, InstallingReturnsThePreviousNameAndAMissingFunctionChangesNothing) {
    Write("AutoLoad.vok", "first(line) { line = \"hello first\"; }\n"
                          "second(line) { line = \"hello second\"; }\n"
                          "ShellFilterCommand(\"first\");\n"
                          "printf(\"<was %s>\", ShellFilterCommand(\"second\"));\n"
                          "ShellFilterCommand(\"nowhere\");\n");
    Type("anything\n");
    EXPECT_EQ(Shell(), 0);
    EXPECT_NE(host_.output.find("<was first>"), std::string::npos) << host_.output;
    EXPECT_NE(host_.errors.find("1403: Could not locate function \"nowhere\"."), std::string::npos)
        << host_.errors;
    EXPECT_NE(host_.output.find("<hello second>"), std::string::npos) << host_.output;
}

// The macro from AutoLoad.vok must still be known when show.vok is compiled for a later command.
// AutoExec.vok has a main and runs without being typed, with _SHELL_ reading 1.
TEST_F(ShellTest, AutoLoadDefinitionsServeLaterCommandsAndAutoExecRunsAsAProgram) {
    Write("AutoLoad.vok", "#define GREETING \"defined\"\nloaded = 1;\n");
    Write("AutoExec.vok", "main() { printf(\"<autoexec %d>\", _SHELL_); }");
    Write("show.vok", "main() { printf(\"<%s>\", GREETING); }");
    Type("show\nExit\n");
    EXPECT_EQ(Shell(), 0);
    EXPECT_NE(host_.output.find("<autoexec 1>"), std::string::npos) << host_.output;
    EXPECT_NE(host_.output.find("<defined>"), std::string::npos) << host_.output;
}

TEST_F(ShellTest, FailingCommandEndsTheShellWithZero) {
    Write("broken.vok", "main() { undefined_function(); }");
    Type("broken\nhello never\n");
    EXPECT_EQ(Shell(), 0);
    EXPECT_NE(host_.errors.find("1403:"), std::string::npos) << host_.errors;
    EXPECT_EQ(host_.output.find("<hello"), std::string::npos) << host_.output;
}

} // namespace
