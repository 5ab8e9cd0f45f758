// Writing environment variables back: the entry texts, publishing into the
// environment copy (and reading the result back), and the update file.
#include "support/EvalTestSupport.h"

#include "core/eval/EnvironmentScope.h"
#include "support/TempPath.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Adds an environment scope to the evaluation fixture. A test calls Start first; Env and Entries
// then work on the scope it made.
class EnvironmentWriterTest : public EvalTest {
protected:
    // The list is taken by value, so the closing null can be added without changing the caller's
    // copy.
    void Start(std::vector<const char*> entries) {
        entries.push_back(nullptr);
        scope_ = CreateEnvironmentScope(entries.data());
    }
    void ReleaseAfterContext() override {
        if (scope_)
            DestroyEnvironmentScope(scope_);
        // Clearing the pointer lets a test end its scope early by calling this itself: a later
        // call then finds nothing to destroy, and Start may be used again.
        scope_ = nullptr;
    }
    Value* Env(const char* name) { return BindEnvironmentVariable(cx, name); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        // Null pointers in the scope's list are passed over, so the result holds just the texts,
        // in list order.
        for (const char* entry : scope_->entries) {
            if (entry)
                entries.emplace_back(entry);
        }
        return entries;
    }

    EnvironmentScope* scope_ = nullptr;
};

// Strings are written bare with single backslashes, while character constants keep quotes and
// escapes. Byte 0 before the digit 1 needs all three octal digits, \0001, since \01 would read
// back as one byte; byte 1 before another escape is just \1. The float 2.5 makes its whole array
// float, so 1 is written 1.000000.
TEST_F(EnvironmentWriterTest, EntryTexts) {
    Start({});
    struct Case {
        const char* literal;
        const char* text;
    } cases[] = {
        {"5", "5"},
        {"-7", "-7"},
        {"1.5", "1.500000"},
        {"'a'", "'a'"},
        {"\"C:\\\\TOOLS\"", "C:\\TOOLS"},
        {"{1,2}", "{1,2}"},
        {"{1,2.5}", "{1.000000,2.500000}"},
        {"'a\\n\\\\'", "'a\\n\\\\'"},
        {"'\\0001'", "'\\0001'"},
        {"'\\001\\377x'", "'\\1\\377x'"},
        {"'x\\''", "'x\\47'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueToEnvironmentText(Lit(c.literal)), c.text) << c.literal;

    // An integer whose storage has been released is still written as 0, whereas an undefined value
    // gives empty text.
    Value* empty = Keep(NewValue(TypeInteger, 1));
    ReleaseStorage(empty);
    EXPECT_EQ(ValueToEnvironmentText(empty), "0");
    EXPECT_EQ(ValueToEnvironmentText(Keep(NewValue(TypeUndefined, 0))), "");
}

// OTHER is never bound, so its entry stays and comes first. The old entries of PATH, POINT and
// GONE are dropped, and the new ones follow in the order the variables were bound; GONE, now
// undefined, gets none. Member names come out in capitals.
TEST_F(EnvironmentWriterTest, PublishReplacesTheEntriesOfNamedVariablesOnly) {
    Start({"PATH=/bin", "POINT.X=9", "OTHER=keep", "GONE=1"});
    Set(Env("PATH"), Lit("5"));
    Value* point = Env("POINT");
    Set(Field(point, "x"), Lit("1"));
    Set(Field(point, "y"), Lit("2"));
    Undefine(Env("GONE"));
    Set(Env("LIST"), Lit("{4,5}"));
    PublishEnvironment();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"OTHER=keep", "PATH=5", "POINT.X=1", "POINT.Y=2",
                                                   "LIST={4,5}"}));
}

TEST_F(EnvironmentWriterTest, PublishedStructuresReadBackInAnotherScope) {
    Start({});
    Value* matrix = Env("M");
    // Setting M[1] alone brings M[0] into being, which is published as {0}. Each row gets an entry
    // of its own.
    Set(At(matrix, 1), Lit("{3, 4}"));
    Value* point = Env("P");
    Set(Field(point, "name"), Lit("\"here\""));
    PublishEnvironment();
    std::vector<std::string> published = Entries();
    EXPECT_EQ(published, (std::vector<std::string>{"M[0]={0}", "M[1]={3,4}", "P.NAME=here"}));
    // Ends the first scope before Start replaces the pointer to it. The published texts are
    // std::string copies and outlive it.
    ReleaseAfterContext();

    std::vector<const char*> entries;
    // These pointers lead into the strings of published, which must stay unchanged while they are
    // in use.
    for (const std::string& entry : published)
        entries.push_back(entry.c_str());
    Start(entries);
    EXPECT_EQ(Describe(Env("P")), "{NAME=\"here\"}");
    EXPECT_EQ(Describe(Env("M")), "[[0],[3,4]]");
}

// Both bound variables are cleared first, then PATH is set to its new value. GONE gets no second
// line, and KEEP, never bound, is not mentioned.
TEST_F(EnvironmentWriterTest, UpdateFileRemovesThenSets) {
    Start({"PATH=/bin", "KEEP=1", "GONE=2"});
    Set(Env("PATH"), Lit("5"));
    Undefine(Env("GONE"));
    std::string path = UniqueTempPath("orvan_eset_test.bat");
    ASSERT_TRUE(WriteEnvironmentFile(cx, path.c_str()));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::remove(path.c_str());
    EXPECT_EQ(text.str(), "SET PATH=\nSET GONE=\nSET PATH=5\n");
}

TEST_F(EnvironmentWriterTest, UpdateFileThatCannotBeOpened) {
    Start({});
    EXPECT_FALSE(WriteEnvironmentFile(cx, "/nonexistent-directory/x/update.bat"));
    EXPECT_NE(host.output.find("6002: Unable to open environment-variable update file "
                               "\"/nonexistent-directory/x/update.bat\""),
              std::string::npos);
}

} // namespace
