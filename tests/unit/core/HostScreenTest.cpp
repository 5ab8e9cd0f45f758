/*
 * Checks the operations that reach the host: break and quit requests, keys with and without echo,
 * screen size and cursor, stream names, and console writes counted in items. The requests belong
 * to the whole process, while the rest goes through the host that a context's screen pointer
 * names. The tests therefore use an otherwise empty context and set just that pointer.
 */
#include "core/eval/HostCalls.h"

#include "core/eval/InterpContext.h"
#include "support/CapturingHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both requests are process-wide: every test leaves them clear.
class HostRequests : public ::testing::Test {
protected:
    // Clearing beforehand too keeps a request left by other code in the process from failing the
    // first check.
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        ClearBreakRequest();
        ClearQuitRequest();
    }
};

TEST_F(HostRequests, ABreakIsTakenOnce) {
    EXPECT_FALSE(BreakRequested());
    EXPECT_FALSE(TakeBreakRequest());
    RequestBreak();
    RequestBreak(); // a second break before the check is the same break
    EXPECT_TRUE(BreakRequested());
    EXPECT_FALSE(QuitRequested());
    EXPECT_TRUE(TakeBreakRequest());
    EXPECT_FALSE(TakeBreakRequest());
    EXPECT_FALSE(BreakRequested());
}

TEST_F(HostRequests, AQuitAlsoBreaksAndOutlivesTakingTheBreak) {
    RequestQuit();
    EXPECT_TRUE(QuitRequested());
    EXPECT_TRUE(BreakRequested());
    EXPECT_TRUE(TakeBreakRequest());
    // The quit has a state of its own, so neither taking nor clearing the break ends it.
    ClearBreakRequest();
    EXPECT_TRUE(QuitRequested());
}

// A context that reaches nothing but its host, enough for the host
// operations.
struct HostContext {
    // Declared before cx so that it is destroyed after the context that points to it.
    CapturingHost host;
    InterpContext cx{};
    // The pointer leads into this very object, so a copied HostContext would still use the host of
    // the first.
    HostContext() { cx.screen = &host; }
};

TEST(HostScreen, ReadKeyEchoEchoesEveryKeyButTheEnd) {
    HostContext h;
    h.host.keys = {'a', 0x100 + 'b', 13};
    EXPECT_EQ(ReadKeyEcho(&h.cx), 'a');
    EXPECT_EQ(ReadKeyEcho(&h.cx), 0x100 + 'b'); // its low byte is echoed
    EXPECT_EQ(ReadKeyEcho(&h.cx), 13);
    EXPECT_EQ(ReadKeyEcho(&h.cx), NoMoreKeys);
    // The three keys give three characters, 13 being the carriage return; the end marker adds
    // none.
    EXPECT_EQ(h.host.output, "ab\r");
}

TEST(HostScreen, PeekKeyLeavesTheKeyForReadKey) {
    HostContext h;
    h.host.keys = {289};
    EXPECT_EQ(PeekKey(&h.cx), 289);
    EXPECT_EQ(PeekKey(&h.cx), 289);
    EXPECT_EQ(ReadKey(&h.cx), 289);
    // With no key waiting, peeking gives 0, not the end marker that ReadKeyEcho returns.
    EXPECT_EQ(PeekKey(&h.cx), 0);
}

TEST(HostScreen, WithoutAScreenTheSizeAndCursorAreZero) {
    HostContext h;
    // Starting from -1 shows that GetScreenSize really stores the zeros.
    int32_t columns = -1, rows = -1;
    GetScreenSize(&h.cx, &columns, &rows);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(rows, 0);
    GetCursor(&h.cx, &columns, &rows);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(GetScreenHandle(&h.cx), 0u);
}

TEST(HostScreen, RegistryIsReachedThroughTheContext) {
    HostContext h;
    EXPECT_TRUE(IsConsoleStream(&h.cx, stderr));
    // Giving stderr a file name ends its standing as a console stream.
    RegisterStreamName(&h.cx, stderr, "errors.txt");
    EXPECT_FALSE(IsConsoleStream(&h.cx, stderr));
    EXPECT_STREQ(StandardStreamName(&h.cx, stderr), "errors.txt");
}

// A host whose console writes are refused after a number of characters, as
// the window refuses a write that re-enters it.
class RefusingHost final : public HostScreen {
public:
    const char* ProgramName() const override { return "OrvanWNT"; }
    const char* HostConstantName() const override { return "_NTWIN_"; }
    int VPrintf(InterpContext*, FILE*, const char* format, va_list args) override {
        // The limit is tested before a piece and not within it, so a piece that starts below the
        // limit is taken whole. The exact cut after abcde at limit 5 relies on the text arriving
        // one character at a time.
        if (accepted.size() >= limit)
            return 0;
        char buffer[16];
        int length = vsnprintf(buffer, sizeof buffer, format, args);
        accepted += buffer;
        return length;
    }
    void ShowFatalMessage(const char*) override {}
    size_t HostWrite(InterpContext* cx, const void* data, size_t itemSize, size_t count,
                     FILE* stream) override {
        // Sends the items back through VPrintf above, which is where the refusal happens.
        return WriteThroughPrintf(cx, data, itemSize, count, stream);
    }
    std::string accepted;
    size_t limit = 0;
};

TEST(HostScreen, AConsoleWriteCountsOnlyTheWholeItemsBeforeARefusal) {
    RefusingHost host;
    InterpContext cx{};
    cx.screen = &host;
    struct Case {
        size_t limit, itemSize, count, items;
        const char* accepted;
    } cases[] = {
        {100, 2, 4, 4, "abcdefgh"}, {5, 2, 4, 2, "abcde"},   {3, 1, 8, 3, "abc"},
        {0, 4, 2, 0, ""},           {7, 8, 1, 0, "abcdefg"},
    };
    for (const Case& c : cases) {
        // One host serves all rows, so the text of the previous row must go first.
        host.accepted.clear();
        host.limit = c.limit;
        // With limit 5 and items of 2, abcde is accepted but counts as 2 items, the e being half
        // of a third. Seven characters of a single 8-byte item count as 0.
        EXPECT_EQ(HostWrite(&cx, "abcdefgh", c.itemSize, c.count, stdout), c.items) << c.limit;
        EXPECT_EQ(host.accepted, c.accepted) << c.limit;
    }
}

} // namespace
