/*
 * Checks that exit callbacks run newest first and that a break taken by one of them ends the run,
 * the remaining ones being discarded. Runs and discards append to one shared string, so their
 * order can be read from it.
 */
#include "core/eval/ExitCallbacks.h"
#include "base/HostRequests.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string trace;

void Note(InterpContext*, void* datum) { trace += static_cast<const char*>(datum); }
void NoteAndBreak(InterpContext* cx, void* datum) {
    Note(cx, datum);
    RequestBreak();
    ASSERT_TRUE(TakeBreakRequest()); // as the statement check of the function takes it
}
void Discarded(void* datum) { trace += '~' + std::string(static_cast<const char*>(datum)); }

TEST(ExitCallbacksTest, ABreakTakenWhileTheyRunEndsTheRestWhichAreDiscarded) {
    trace.clear();
    ExitCallbackList* list = NewExitCallbackList(nullptr);
    ASSERT_TRUE(AddExitCallback(list, Note, const_cast<char*>("c"), Discarded));
    ASSERT_TRUE(AddExitCallback(list, NoteAndBreak, const_cast<char*>("b"), Discarded));
    ASSERT_TRUE(AddExitCallback(list, Note, const_cast<char*>("a"), Discarded));
    RunExitCallbacks(list, nullptr);
    DestroyExitCallbackList(list);
    // Added as c, b, a: a runs, b runs and takes the break, and c is left with its discard call.
    EXPECT_EQ(trace, "ab~c");
}

} // namespace
