/*
 * Checks how the registry of streams decides whether a FILE is the console and which name a
 * standard stream carries. A name is judged by IsConsoleName when RegisterStreamName records it,
 * and the answer then comes back through IsConsoleStream. The three standard streams also keep a
 * copy of their name, while other streams are only listed or not listed. Each test builds its own
 * ConsoleStreams, so nothing registered in one reaches the next.
 */
#include "host/ConsoleStreams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Only "CON", in any mix of case and with at most one colon behind it, counts as the console.
// Extensions, leading spaces and other device names do not, and a null name is answered with
// false.
TEST(ConsoleStreams, ConsoleNames) {
    struct Case {
        const char* name;
        bool console;
    } cases[] = {
        {"CON", true},    {"con", true},  {"cOn", true},       {"CON:", true},     {"con:", true},
        {"CON::", false}, {"CO", false},  {"CONX", false},     {"con.txt", false}, {" CON", false},
        {"", false},      {"NUL", false}, {"/dev/tty", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsConsoleName(c.name), c.console) << '"' << c.name << '"';
    EXPECT_FALSE(IsConsoleName(nullptr));
}

TEST(ConsoleStreams, StandardStreamsStartAsConsoleNamedCon) {
    ConsoleStreams streams;
    for (FILE* stream : {stdin, stdout, stderr}) {
        EXPECT_TRUE(streams.IsConsoleStream(stream));
        EXPECT_STREQ(streams.StandardStreamName(stream), "CON");
    }
    // A stream that was never registered is no console, and it has no name to report, which is a
    // null pointer and not an empty string.
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(streams.IsConsoleStream(file));
    EXPECT_EQ(streams.StandardStreamName(file), nullptr);
    fclose(file);
}

TEST(ConsoleStreams, ReopeningAStandardStreamFollowsItsNewName) {
    // freopen keeps the stream, so the registry sees stdout under each name
    // in turn.
    ConsoleStreams streams;
    streams.RegisterStreamName(stdout, "out.txt");
    EXPECT_FALSE(streams.IsConsoleStream(stdout));
    EXPECT_STREQ(streams.StandardStreamName(stdout), "out.txt");
    EXPECT_TRUE(streams.IsConsoleStream(stderr)); // the others stay

    streams.RegisterStreamName(stdout, "con:");
    EXPECT_TRUE(streams.IsConsoleStream(stdout));
    EXPECT_STREQ(streams.StandardStreamName(stdout), "con:");

    // The slot copies the name: the caller's text may go away, or be the
    // slot's own.
    std::string name = "Con";
    streams.RegisterStreamName(stdout, name.c_str());
    name = "gone";
    EXPECT_STREQ(streams.StandardStreamName(stdout), "Con");
    // The argument points into the slot that is being written, so the new name must be copied
    // before the old text is let go.
    streams.RegisterStreamName(stdout, streams.StandardStreamName(stdout));
    EXPECT_STREQ(streams.StandardStreamName(stdout), "Con");
}

TEST(ConsoleStreams, AStreamIsListedAtMostOnce) {
    ConsoleStreams streams;
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    // Registered twice as the console, it is forgotten by one ForgetStream.
    streams.RegisterStreamName(file, "CON");
    streams.RegisterStreamName(file, "CON:");
    EXPECT_TRUE(streams.IsConsoleStream(file));
    streams.ForgetStream(file);
    EXPECT_FALSE(streams.IsConsoleStream(file));

    // Reopened under a file name it leaves the list.
    streams.RegisterStreamName(file, "con");
    streams.RegisterStreamName(file, "data.bin");
    EXPECT_FALSE(streams.IsConsoleStream(file));
    EXPECT_EQ(streams.StandardStreamName(file), nullptr);
    fclose(file);
}

// Twenty streams make the list grow well past the three it starts with, and one is taken from the
// middle. The rest must still be found, whatever their place in the list.
TEST(ConsoleStreams, ForgettingOneStreamKeepsTheOthers) {
    ConsoleStreams streams;
    FILE* files[20];
    for (FILE*& file : files) {
        file = tmpfile();
        ASSERT_NE(file, nullptr);
        streams.RegisterStreamName(file, "CON");
    }
    streams.ForgetStream(files[7]);
    streams.ForgetStream(stdin);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(streams.IsConsoleStream(files[i]), i != 7) << i;
    // For a standard stream, being listed and having a name are separate: forgetting stdin ends
    // the first and keeps the second.
    EXPECT_FALSE(streams.IsConsoleStream(stdin));
    EXPECT_STREQ(streams.StandardStreamName(stdin), "CON"); // closing keeps the name
    EXPECT_TRUE(streams.IsConsoleStream(stdout));
    for (FILE* file : files)
        fclose(file);
}

} // namespace
