// The print and scan engines on any format with any values. The input is
// "values|format|scan input": each byte of the value part makes one value
// ('i' a whole number, 'f' a float, 'b' a byte, 's' a string, 'a' an array,
// 'u' an undefined variable; digits after a letter are its number or text);
// the same values are then the scan's targets.
#include "FuzzHost.h"

#include "core/eval/Errors.h"
#include "core/eval/Value.h"
#include "lib/PrintEngine.h"
#include "lib/ScanEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Hands the prepared values to both engines by index and keeps no position, so the scan can start
// again at the first value after the print has used them. It holds only a pointer: the vector must
// outlive it, and the values are released by the fuzz entry point.
class Values final : public ArgumentSource {
public:
    explicit Values(std::vector<Value*>* values) : values_(values) {}
    Value* NextArgument(InterpContext* cx, uint32_t index, FormatNeed need) override {
        if (index >= values_->size()) {
            // Index 0 is reported as parameter 2, because the format itself takes the first place.
            RaiseError(cx, ErrorNumber::ParameterNotPassed, static_cast<int>(index + 2), "printf");
            return nullptr;
        }
        Value* value = (*values_)[index];
        bool fits = true;
        // A need other than Numeric or String passes unchecked, so undefined values and arrays get
        // through there.
        if (need == FormatNeed::Numeric)
            fits = !IsArray(value) && IsNumericType(TypeOf(value));
        else if (need == FormatNeed::String)
            fits = DimensionsLeft(value) == 1 && TypeOf(value) == TypeByte && !IsNull(value);
        if (!fits) {
            RaiseError(cx, ErrorNumber::ParameterError, " 2", "", "printf",
                       ParameterPhraseText(ParameterPhrase::Numeric));
            return nullptr;
        }
        if (need == FormatNeed::String)
            MarkString(value);
        return value;
    }

private:
    std::vector<Value*>* values_;
};

// Builds one value from its letter and the text after it; the caller must release it. Empty detail
// makes a number 0.
Value* MakeValue(InterpContext* cx, char kind, const std::string& detail) {
    switch (kind) {
    // The cast keeps the low 32 bits, so 4294967297 becomes 1.
    case 'i': return NewIntValue(static_cast<int32_t>(strtoll(detail.c_str(), nullptr, 10)));
    case 'f': return NewFloatValue(strtod(detail.c_str(), nullptr));
    case 'b': {
        Value* value = NewValue(TypeByte, 0);
        auto byte = static_cast<uint8_t>(atoi(detail.c_str()));
        WriteScalar(value, &byte, TypeByte);
        return value;
    }
    case 's': {
        Value* value = NewValue(TypeUndefined, 0);
        // A failed assignment still yields a value, and the run state is reset so that the error
        // does not carry over into the next steps.
        if (!AssignString(value, cx, detail.data(), detail.size()))
            cx->runState = RunState::Normal;
        return value;
    }
    case 'a': {
        Value* value = NewValue(TypeUndefined, 0);
        // Up to eight elements, each the character code and not the digit: "a12" gives 49 and 50.
        for (int32_t i = 0; i < static_cast<int32_t>(detail.size()) && i < 8; ++i) {
            HeldValue element(ElementOf(value, i, true));
            int32_t number = detail[i];
            if (element.get())
                WriteScalar(element.get(), &number, TypeInteger);
        }
        return value;
    }
    default: return NewValue(TypeUndefined, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHost host;
    host.Reset();
    std::string input(reinterpret_cast<const char*>(data), size);
    // Without a bar there is no format; returning here comes before anything is created that needs
    // freeing.
    size_t bar = input.find('|');
    if (bar == std::string::npos)
        return 0;
    size_t second = input.find('|', bar + 1);
    std::string spec = input.substr(0, bar);
    // For "i5|%d|7" the bars are at 2 and 5, so 5 - 2 - 1 = 2 characters give "%d". Without a
    // second bar the format runs to the end.
    std::string format =
        input.substr(bar + 1, second == std::string::npos ? std::string::npos : second - bar - 1);
    std::string scanned = second == std::string::npos ? "" : input.substr(second + 1);
    format = format.c_str(); // up to its zero, as a script's text is

    InterpContext* cx = CreateTopContext(&host);
    std::vector<Value*> values;
    for (size_t at = 0; at < spec.size() && values.size() < 12;) {
        char kind = spec[at++];
        // A detail ends at the next kind letter, so "i12sxy" gives 'i' with "12" and 's' with
        // "xy"; a string can hold none of those six letters.
        size_t end = spec.find_first_of("ifbsau", at);
        std::string detail =
            spec.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? spec.size() : end;
        values.push_back(MakeValue(cx, kind, detail));
    }
    Values source(&values);
    std::string out;
    if (!FormatOutput(cx, format.c_str(), &source, &out))
        cx->runState = RunState::Normal;
    // Tested apart from the result above, so any text left by a failed format is stored too.
    if (!out.empty()) {
        HeldValue target(NewValue(TypeUndefined, 0));
        if (!StoreFormattedText(cx, target.get(), out))
            cx->runState = RunState::Normal;
    }
    StringScanInput reader(scanned.data(), scanned.size());
    int32_t result = 0;
    if (!ScanFormatted(cx, format.c_str(), &source, &reader, &result))
        cx->runState = RunState::Normal;
    // Released only after the scan, which writes into them, and before the context is destroyed.
    for (Value* value : values)
        ReleaseValue(value);
    DestroyContext(cx);
    return 0;
}
