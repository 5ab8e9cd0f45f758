/*
 * Lets tests drive the print and scan engines without a builtin call. Print and Scan wrap the
 * values in a ValueArguments, the engine asks it for each argument with the kind it needs, and a
 * bad argument raises an error and returns null. The raised text lands in the captured host
 * output, where Message tidies it for comparison.
 */
#include "support/FormatTestSupport.h"

#include "core/eval/Errors.h"
#include "lib/PrintEngine.h"
#include "lib/ScanEngine.h"

#include <cstdio>
#include <string>

Value* ValueArguments::NextArgument(InterpContext* cx, uint32_t index, FormatNeed need) {
    // With the format as parameter 2, as for sscanf, index 0 is parameter 2 + 0 + 1 = 3.
    int parameter = static_cast<int>(formatParameter_ + index + 1);
    if (index >= values_.size()) {
        RaiseError(cx, ErrorNumber::ParameterNotPassed, parameter, function_);
        return nullptr;
    }
    Value* value = values_[index];
    auto fail = [&](ParameterPhrase phrase) {
        char number[16];
        snprintf(number, sizeof number, " %d", parameter);
        RaiseError(cx, ErrorNumber::ParameterError, number, "", function_,
                   ParameterPhraseText(phrase));
        return nullptr;
    };
    switch (need) {
    case FormatNeed::Numeric:
        if (IsArray(value))
            return fail(ParameterPhrase::NotArray);
        if (!IsNumericType(TypeOf(value)))
            return fail(ParameterPhrase::Numeric);
        break;
    case FormatNeed::String:
        // A string needs exactly one dimension left, byte elements and a non-null value; one that
        // passes is also marked as a string, which changes the caller's value.
        if (DimensionsLeft(value) != 1 || TypeOf(value) != TypeByte || IsNull(value))
            return fail(ParameterPhrase::CharacterArray);
        MarkString(value);
        break;
    // Targets are passed on with no check of type or dimensions here.
    case FormatNeed::Target: break;
    }
    return value;
}

Value* FormatTest::Byte(uint8_t number) {
    Value* value = Keep(NewValue(TypeByte, 0));
    WriteScalar(value, &number, TypeByte);
    return value;
}

Value* FormatTest::Str(const std::string& text) {
    Value* value = Keep(NewValue(TypeUndefined, 0));
    EXPECT_TRUE(AssignString(value, cx, text.data(), text.size()));
    return value;
}

std::string FormatTest::Print(const std::string& format, std::vector<Value*> values) {
    ValueArguments arguments(std::move(values), "printf", 1);
    std::string out;
    // Text written before the error is dropped, so a test sees either the full output or "error".
    if (!FormatOutput(cx, format.c_str(), &arguments, &out))
        return "error";
    return out;
}

int32_t FormatTest::Scan(const std::string& input, const std::string& format,
                         std::vector<Value*> targets) {
    ValueArguments arguments(std::move(targets), "sscanf", 2);
    StringScanInput reader(input.data(), input.size());
    int32_t result = 0;
    if (!ScanFormatted(cx, format.c_str(), &arguments, &reader, &result))
        return -2;
    return result;
}

std::string FormatTest::Message() const {
    std::string text = host.output;
    // Cutting comes before trimming, because the cut exposes the line end that the loop below
    // strips: "\n\rBad\n\rError near x" becomes "Bad".
    size_t near = text.find("Error near");
    if (near != std::string::npos)
        text.erase(near);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\a'))
        text.pop_back();
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r'))
        text.erase(0, 1);
    return text;
}
