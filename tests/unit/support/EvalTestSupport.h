// Shared pieces of the evaluator's unit tests: a host that captures what the
// interpreter writes, and a fixture with a top context that checks that every
// handle and block made during a test is released again.
#pragma once

#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "host/HostScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CaptureHost : public HostScreen {
public:
    const char* ProgramName() const override { return "OrvanNT"; }
    const char* HostConstantName() const override { return "_NTCON_"; }
    int VPrintf(InterpContext*, FILE*, const char* format, va_list args) override;
    void ShowFatalMessage(const char* text) override { output += text; }

    std::string output;
};

class EvalTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Releases what outlives the context (as the environment scope does),
    // after the context and before the leak check.
    virtual void ReleaseAfterContext() {}

    // A temporary released at the end of the test.
    Value* Keep(Value* value);
    // A global variable of the top context.
    Value* Var(const char* name);
    // A literal as the tokenizer makes it (strings flagged as literal text).
    Value* Lit(const char* text);
    // Element reference value[index].
    Value* At(Value* value, int32_t index);
    // structure.name, created when missing; an undefined value becomes a
    // structure first, as the member operator makes it.
    Value* Field(Value* structure, const char* name);

    static int32_t Int(Value* value) { return ScalarAsInteger(value); }
    static double Real(Value* value) { return ScalarAsFloat(value); }
    // The text of a string from its position to its zero.
    static std::string Text(Value* value);
    // A compact picture of a value for expectations: 5, 5b, 1.5f, "text",
    // [1,2] (from index 0), [-2:1,0] (from index -2), {X=1,Y=2}, undefined.
    static std::string Describe(Value* value);
    // Every stored element of a one-dimensional array, from its lowest index.
    static std::vector<int32_t> Stored(Value* value);
    // Assign, expecting success.
    void Set(Value* target, Value* source);

    CaptureHost host;
    InterpContext* cx = nullptr;

private:
    std::vector<Value*> temporaries_;
    long values_ = 0;
    long blocks_ = 0;
    long members_ = 0;
    long names_ = 0;
};
