// spawn: running another program from a script.
#include "core/api/Builtin.h"
#include "core/eval/EnvironmentScope.h"
#include "core/eval/Errors.h"
#include "core/eval/Value.h"
#include "lib/ByteText.h"
#include "lib/CommandRunner.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs another program for a script and returns an integer result. The mode is checked first, then
// the command; with just these two the command text is split at blanks, otherwise it stays whole
// as the first argument and the rest come from one array or from the remaining parameters. Each of
// those values is turned into text, and the finished list goes to RunCommand as a null-terminated
// pointer array.
bool IsSpawnBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The command text cut into arguments: each runs to the next blank, except
// that a double quote takes everything up to the next one (or the end) into
// the argument, quotes and all.
std::vector<std::string> SplitCommand(const std::string& text) {
    std::vector<std::string> arguments;
    size_t at = 0;
    while (at < text.size() && IsSpawnBlank(text[at]))
        ++at;
    // The body runs at least once, so empty or all-blank text still yields one empty argument and
    // the list has a first entry.
    do {
        size_t start = at;
        while (at < text.size() && text[at] != ' ') {
            // The index moves past the opening quote before the search. For a "b c" d the
            // arguments are a, "b c" and d; an unclosed quote takes the rest of the text.
            if (text[at++] == '"') {
                size_t closing = text.find('"', at);
                at = closing == std::string::npos ? text.size() : closing + 1;
            }
        }
        arguments.push_back(text.substr(start, at - start));
        while (at < text.size() && IsSpawnBlank(text[at]))
            ++at;
    } while (at < text.size());
    return arguments;
}

// One argument as text; false for a value that has none (a structure, an
// array of more dimensions).
bool ArgumentText(Value* value, std::string* text) {
    // Large enough for %f of the largest double, which needs 309 digits before the point.
    char buffer[512];
    if (IsString(value)) {
        *text = TextFrom(value);
    } else if (IsArray(value) && IsNull(value)) {
        text->clear();
    } else if (IsNumericScalar(value) && TypeOf(value) == TypeByte) {
        *text = std::string(1, static_cast<char>(ScalarAsInteger(value)));
    } else if (IsNumericScalar(value) && TypeOf(value) == TypeInteger) {
        std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(ScalarAsInteger(value)));
        *text = buffer;
    } else if (IsNumericScalar(value) && TypeOf(value) == TypeFloat) {
        std::snprintf(buffer, sizeof buffer, "%f", ScalarAsFloat(value));
        *text = buffer;
    } else {
        return false;
    }
    return true;
}

// Positions count from 1 after the command, for array elements and separate parameters alike.
bool NotConvertible(InterpContext* cx, uint32_t position) {
    return RaiseError(cx, ErrorNumber::SpawnParameterNotString, static_cast<int>(position));
}

} // namespace

int BuiltinSpawn(InterpContext* cx) {
    Value* modeValue = CheckedArg(cx, 0, ArgCheck::Numeric);
    if (!modeValue)
        return 0;
    int32_t mode = ScalarAsInteger(modeValue);
    if (mode != RunWait && mode != RunNoWait && mode != RunOverlay) {
        RaiseError(cx, ErrorNumber::UnknownSpawnMode, static_cast<int>(mode));
        return 0;
    }
    Value* commandValue = CheckedArg(cx, 1, ArgCheck::String);
    if (!commandValue)
        return 0;
    std::string command = TextFrom(commandValue);

    std::vector<std::string> arguments;
    uint32_t count = ArgCount(cx);
    if (count == 2) {
        arguments = SplitCommand(command);
    } else {
        arguments.push_back(command);
        Value* third = Arg(cx, 2);
        if (!third)
            return 0;
        // A string is an array too, so it is excluded here and passed as a single argument.
        if (count == 3 && IsArray(third) && !IsString(third)) {
            // A null array gives -1, so the loop adds nothing and the command runs without further
            // arguments.
            int32_t highest = IsNull(third) ? -1 : GetSpan(third, nullptr);
            for (int32_t i = 0; i <= highest; ++i) {
                HeldValue element(ElementOf(third, i, true));
                // A null element ends the list early; later elements are ignored.
                if (IsArray(element.get()) && IsNull(element.get()))
                    break;
                std::string text;
                if (!ArgumentText(element.get(), &text))
                    return NotConvertible(cx, static_cast<uint32_t>(i) + 1), 0;
                arguments.push_back(text);
            }
        } else {
            for (uint32_t i = 2; i < count; ++i) {
                Value* value = Arg(cx, i);
                std::string text;
                if (!value)
                    return 0;
                if (!ArgumentText(value, &text))
                    return NotConvertible(cx, i - 1), 0;
                arguments.push_back(text);
            }
        }
    }

    PublishEnvironment();
    // Flushes all output streams, so text still buffered here comes out before the program's own
    // output.
    std::fflush(nullptr);
    std::vector<char*> vector;
    // These pointers refer into the strings of the list, which must not change until RunCommand
    // returns.
    for (std::string& argument : arguments)
        vector.push_back(argument.data());
    vector.push_back(nullptr);
    // Stays the script's result if RunCommand stores nothing, since its return value is ignored.
    int32_t result = -1;
    (void)RunCommand(cx, mode, nullptr, vector.data(), &result);
    ReturnInt(cx, result);
    return 0;
}
