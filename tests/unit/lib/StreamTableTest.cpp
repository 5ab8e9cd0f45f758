// Stream values and the stream table: validation, the append rule for text
// files ending in Ctrl+Z, and the streams of a child context.
#include "support/EvalTestSupport.h"

#include "core/eval/Scope.h"
#include "lib/StreamTable.h"
#include "support/TempPath.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string TempPath(const char* name) { return UniqueTempPath(name); }

void WriteFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps the Ctrl+Z byte as it is. The temporary stream closes at the end of the
    // statement, so the file is complete before a test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    // Binary again, so a Ctrl+Z left in the file is read as data. For an empty file nothing is
    // copied and the result is an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class StreamTableTest : public EvalTest {
protected:
    void SetUp() override {
        // The base class goes first because the table is created in its context; TearDown runs the
        // other way round and destroys the table while the context still exists.
        EvalTest::SetUp();
        table = NewStreamTable(cx, nullptr);
    }
    void TearDown() override {
        DestroyStreamTable(cx, table);
        EvalTest::TearDown();
    }
    FILE* Stream(Value* value) { return StreamOfValue(cx, table, value); }

    StreamTable* table = nullptr;
};

TEST_F(StreamTableTest, StandardStreamsAreVariables) {
    EXPECT_EQ(Stream(FindVariable(cx->globals, "stdin")), stdin);
    EXPECT_EQ(Stream(FindVariable(cx->globals, "STDOUT")), stdout); // names ignore case
    EXPECT_EQ(Stream(FindVariable(cx->globals, "stderr")), stderr);
}

TEST_F(StreamTableTest, FailedOpensGiveZero) {
    EXPECT_EQ(Int(Keep(OpenStream(cx, table, "", "r"))), 0);
    EXPECT_EQ(Int(Keep(OpenStream(cx, table, "/no/such/dir/file.txt", "r"))), 0);
    // The zero that a failed open returns is itself no valid stream, so a script that goes on
    // using it gets error 5102.
    EXPECT_EQ(Stream(Lit("0")), nullptr);
    EXPECT_NE(host.output.find("5102: File variable is not valid"), std::string::npos);
}

TEST_F(StreamTableTest, OnlyIntegersNamingOpenStreamsAreStreams) {
    std::string path = TempPath("orvan_stream_a.txt");
    WriteFile(path, "x");
    Value* stream = Keep(OpenStream(cx, table, path.c_str(), "r"));
    FILE* file = Stream(stream);
    ASSERT_NE(file, nullptr);

    Value* asByte = Var("b");
    Set(asByte, Lit("'x'"));
    EXPECT_EQ(Stream(asByte), nullptr); // a byte is never a stream

    // Closing takes the FILE pointer and leaves the script value alone. The value still holds its
    // old number, and the lookup in the table has to refuse it.
    EXPECT_EQ(CloseStream(cx, table, file), 0);
    EXPECT_EQ(Stream(stream), nullptr); // closed: no longer valid
    std::remove(path.c_str());
}

TEST_F(StreamTableTest, TextAppendCutsATrailingCtrlZ) {
    // In text mode the four bytes "abc" and Ctrl+Z are cut to three before "de" is added, giving
    // "abcde"; with "b" in the mode the byte stays and six result. The literal for that row is
    // split because "\x1ade" would be read as one long hex escape.
    struct Case {
        const char* mode;
        const char* before;
        std::string after;
    } cases[] = {
        {"a", "abc\x1a", "abcde"},
        {"ab", "abc\x1a",
         "abc\x1a"
         "de"},
        {"a", "abc", "abcde"},
        {"a", "", "de"},
        {"a+", "abc\x1a", "abcde"},
    };
    for (const Case& c : cases) {
        std::string path = TempPath("orvan_stream_append.txt");
        WriteFile(path, c.before);
        Value* stream = Keep(OpenStream(cx, table, path.c_str(), c.mode));
        FILE* file = Stream(stream);
        ASSERT_NE(file, nullptr) << c.mode;
        std::fputs("de", file);
        // Closing writes out the buffered "de", so it has to come before the file is read back.
        CloseStream(cx, table, file);
        EXPECT_EQ(ReadFile(path), c.after) << c.mode << " " << c.before;
        std::remove(path.c_str());
    }
}

TEST_F(StreamTableTest, ChildSeesParentStreamsAndClosesItsOwn) {
    std::string parentPath = TempPath("orvan_stream_parent.txt");
    std::string childPath = TempPath("orvan_stream_child.txt");
    Value* parentStream = Keep(OpenStream(cx, table, parentPath.c_str(), "w"));

    InterpContext* child = CreateChildContext(cx, nullptr, nullptr, 0, OwnAll);
    // The second argument links the new table to the parent's, which is how the child can look up
    // a stream opened in the parent.
    StreamTable* childTable = NewStreamTable(child, table);
    EXPECT_NE(StreamOfValue(child, childTable, parentStream), nullptr);
    Value* childStream = Keep(OpenStream(child, childTable, childPath.c_str(), "w"));
    EXPECT_NE(StreamOfValue(child, childTable, childStream), nullptr);
    // The child's table goes before the context it was made in. Destroying it ends the child's
    // stream only, as the two checks below show: the parent's is still valid.
    DestroyStreamTable(child, childTable);
    DestroyContext(child);

    EXPECT_NE(Stream(parentStream), nullptr);
    EXPECT_EQ(Stream(childStream), nullptr);
    CloseStream(cx, table, Stream(parentStream));
    std::remove(parentPath.c_str());
    std::remove(childPath.c_str());
}

TEST_F(StreamTableTest, TemporaryStreamsAreListed) {
    // The test leaves this stream open for TearDown, which destroys the table.
    Value* stream = Keep(OpenTemporaryStream(cx, table));
    FILE* file = Stream(stream);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fputs("scratch", file) >= 0, true);
}

} // namespace
