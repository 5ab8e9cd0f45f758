// Shared pieces of the format engine tests: an argument source over a plain
// array of values with the builtin checks' errors, and a fixture that runs
// the engines on a top context.
#pragma once

#include "lib/FormatJob.h"
#include "support/EvalTestSupport.h"

#include <string>
#include <vector>

// Values for a call whose format is parameter `formatParameter` (1-based),
// so that 1404 and 5002 name the same parameter numbers a builtin would.
class ValueArguments final : public ArgumentSource {
public:
    ValueArguments(std::vector<Value*> values, const char* function, uint32_t formatParameter)
        : values_(std::move(values)), function_(function), formatParameter_(formatParameter) {}
    Value* NextArgument(InterpContext* cx, uint32_t index, FormatNeed need) override;

private:
    std::vector<Value*> values_;
    const char* function_;
    uint32_t formatParameter_;
};

class FormatTest : public EvalTest {
protected:
    Value* Whole(int32_t number) { return Keep(NewIntValue(number)); }
    Value* Float(double number) { return Keep(NewFloatValue(number)); }
    Value* Byte(uint8_t number);
    // A marked byte array holding the text.
    Value* Str(const std::string& text);

    // printf's engine: the text, or "error" with the message in host.output.
    std::string Print(const std::string& format, std::vector<Value*> values);
    // sscanf's engine on `input`; -2 after an error.
    int32_t Scan(const std::string& input, const std::string& format, std::vector<Value*> targets);
    // The message raised, without the position line.
    std::string Message() const;
};
