// The writing side of the environment: variables back into entries, and the
// update file for the command processor.
#include "core/eval/EnvironmentScope.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "platform/Environment.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The length of an entry's name part: up to the first "=", "." or "[".
size_t NamePartLength(const char* entry) { return std::strcspn(entry, "=.["); }

// Changes ASCII letters only; other bytes, accented letters included, stay as they are.
std::string Capitals(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return text;
}

// The index counts only when element is true. Floats get six decimals, so 1.5 becomes "1.500000";
// other types are read as integers.
std::string FormatNumber(Value* value, int32_t index, bool element) {
    char buffer[64];
    if (TypeOf(value) == TypeFloat) {
        double number = 0;
        if (element)
            ReadElement(value, index, &number, TypeFloat);
        else
            number = ScalarAsFloat(value);
        snprintf(buffer, sizeof buffer, "%f", number);
    } else {
        int32_t number = 0;
        if (element)
            ReadElement(value, index, &number, TypeInteger);
        else
            number = ScalarAsInteger(value);
        snprintf(buffer, sizeof buffer, "%d", number);
    }
    return buffer;
}

// Bytes in single quotes, with escapes for what would not read back.
std::string QuotedBytes(const uint8_t* bytes, size_t count) {
    static const char Letters[] = "abtnvfr";
    std::string text = "'";
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        // Bytes 7 to 13 index the letters in order: 10 picks Letters[3] and gives \n.
        if (byte >= 7 && byte <= 13) {
            text += '\\';
            text += Letters[byte - 7];
        } else if (byte == '\\') {
            text += "\\\\";
        } else if (byte < 32 || byte == 255 || byte == '\'') {
            // A short octal escape would swallow a digit after it: byte 1 followed by "2" would
            // become \12, a single byte 10. Padding to three digits gives \0012 instead.
            bool digitFollows = i + 1 < count && IsDigit(static_cast<char>(bytes[i + 1]));
            char buffer[8];
            snprintf(buffer, sizeof buffer, digitFollows ? "\\%03o" : "\\%o", byte);
            text += buffer;
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text + "'";
}

// Relies on the last item being the null end: the new entry takes its place and a new null
// follows. Only the path is capitalised, never the value.
void AddEntry(EnvironmentScope* scope, const std::string& path, const std::string& text) {
    std::string entry = Capitals(path) + "=" + text;
    scope->entries.back() = CopyText(entry.c_str());
    scope->entries.push_back(nullptr);
}

// Descends until a value fits in one entry, lengthening the path on the way: POINT with member X =
// 1 recurses with "POINT.X" and adds "POINT.X=1". Undefined members and elements are skipped.
void WriteVariable(EnvironmentScope* scope, const std::string& path, Value* value) {
    if (IsStructureScalar(value)) {
        for (Member* member = NextMember(value, nullptr); member;
             member = NextMember(value, member)) {
            if (IsDefined(member->value, nullptr))
                WriteVariable(scope, path + "." + member->name, member->value);
        }
        return;
    }
    // A one-dimensional number array stays whole, as in LIST={4,5}. Arrays of more dimensions or
    // of structures get entries for their elements, while a null array falls through and is
    // written as 0.
    if (IsArray(value) && !IsNull(value) &&
        (DimensionsLeft(value) >= 2 || TypeOf(value) == TypeStructure)) {
        int32_t highest = GetSpan(value, nullptr);
        for (int32_t i = 0; i <= highest; ++i) {
            HeldValue element(ElementOf(value, i, true));
            if (IsDefined(element.get(), nullptr))
                WriteVariable(scope, path + "[" + std::to_string(i) + "]", element.get());
        }
        return;
    }
    std::string text = ValueToEnvironmentText(value);
    // An empty string also ends here, so its variable has no entry after publishing.
    if (!text.empty())
        AddEntry(scope, path, text);
}

// Compacts in place and keeps the order: for POINT, the list A, POINT.X, POINT.Y, B, null becomes
// A, B, null. The loop stops before the null end, which is put back after the resize.
void RemoveEntriesOf(EnvironmentScope* scope, const char* name) {
    size_t length = std::strlen(name);
    auto& entries = scope->entries;
    size_t kept = 0;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        if (EntryBelongsTo(entries[i], name, length))
            FreeMemory(entries[i]);
        else
            entries[kept++] = entries[i];
    }
    entries.resize(kept);
    entries.push_back(nullptr);
}

// The scope's variable named by an entry's name part, or null.
Value* VariableOfEntry(EnvironmentScope* scope, const char* entry) {
    std::string name(entry, NamePartLength(entry));
    // Windows keeps entries that start with "=", such as the current directory of a drive; they
    // name no variable.
    if (name.empty())
        return nullptr;
    return FindLocalVariable(&scope->variables, name.c_str());
}

} // namespace

std::string ValueToEnvironmentText(Value* value) {
    if (!IsDefined(value, nullptr) || IsStructureScalar(value))
        return {};
    if (IsScalar(value)) {
        if (TypeOf(value) == TypeByte) {
            uint8_t byte = static_cast<uint8_t>(ScalarAsInteger(value));
            return QuotedBytes(&byte, 1);
        }
        return FormatNumber(value, 0, false);
    }
    // Must come before the span and the element address are asked for, since a null array has no
    // elements.
    if (IsNull(value))
        return "0";
    if (DimensionsLeft(value) != 1)
        return {};
    int32_t highest = GetSpan(value, nullptr);
    if (TypeOf(value) == TypeByte) {
        const auto* bytes = static_cast<const uint8_t*>(ElementAddress(value, 0));
        // With a highest index of -1 the count is 0, and bytes that are not a string give ''.
        size_t count = highest >= 0 ? static_cast<size_t>(highest) + 1 : 0;
        // A string ends at its first zero byte, or at the array's end when it has none.
        if (IsString(value))
            return std::string(reinterpret_cast<const char*>(bytes),
                               strnlen(reinterpret_cast<const char*>(bytes), count));
        return QuotedBytes(bytes, count);
    }
    if (TypeOf(value) == TypeStructure)
        return {};
    std::string text = "{";
    for (int32_t i = 0; i <= highest; ++i) {
        if (i > 0)
            text += ",";
        text += FormatNumber(value, i, true);
    }
    return text + "}";
}

// Can be repeated: each run first removes what the previous one wrote for the named variables. New
// entries go to the end, behind those of other names, and an undefined variable is removed without
// being written again.
void PublishEnvironment() {
    EnvironmentScope* scope = CurrentEnvironmentScope();
    if (!scope)
        return;
    for (ScopeEntry* entry = scope->variables.head; entry; entry = entry->next)
        RemoveEntriesOf(scope, entry->name);
    for (ScopeEntry* entry = scope->variables.head; entry; entry = entry->next) {
        if (IsDefined(entry->value, nullptr))
            WriteVariable(scope, entry->name, entry->value);
    }
    if (scope->installed)
        SwapRuntimeEnvironment(scope->entries.data()); // the array may have moved
}

const char* EnvironmentEntryText(const char* name) {
    EnvironmentScope* scope = CurrentEnvironmentScope();
    if (!scope)
        return nullptr;
    size_t length = std::strlen(name);
    for (const char* entry : scope->entries) {
        // Only a plain "name=" entry matches, not a member or an element. The result points into
        // the entry, so it is valid only until publishing replaces that entry.
        if (entry && EqualFoldedPrefix(entry, name, length) && entry[length] == '=')
            return entry + length + 1;
    }
    return nullptr;
}

namespace {

// The text of a SET line as cmd reads it back unchanged: its operators and
// quotes escaped with "^" (so the line never enters a quoted part), and "%"
// doubled, as a batch file expands it.
std::string BatchText(const char* text, size_t length) {
    std::string escaped;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (std::strchr("&|<>^()\"", c))
            escaped += '^';
        else if (c == '%')
            escaped += '%';
        escaped += c;
    }
    return escaped;
}

} // namespace

bool WriteEnvironmentFile(InterpContext* cx, const char* fileName) {
    // Comes first so that the entries read below hold the current values.
    PublishEnvironment();
    EnvironmentScope* scope = CurrentEnvironmentScope();
    FILE* file = std::fopen(fileName, "w");
    if (!file)
        return RaiseError(cx, ErrorNumber::EnvironmentFileOpen, fileName);
    // A line break would end the SET line and make the rest a command: such
    // a value is left out, and refused once every other line is written.
    std::string refused;
    if (scope) {
        // These lines stop at the "=", and "SET POINT.X=" deletes the variable in cmd. They must
        // precede the new values, or they would delete those as well.
        for (const std::string& entry : scope->original) {
            const char* equals = std::strchr(entry.c_str(), '=');
            if (!equals || NamePartLength(entry.c_str()) >= entry.size() ||
                !VariableOfEntry(scope, entry.c_str()))
                continue;
            size_t length = size_t(equals - entry.c_str() + 1);
            // Only a line break in the name part matters here, as the old value is not written.
            // Without a break the search gives npos, which is never below length.
            if (entry.find_first_of("\r\n") < length)
                continue;
            fprintf(file, "SET %s\n", BatchText(entry.c_str(), length).c_str());
        }
        for (const char* entry : scope->entries) {
            if (!entry)
                continue;
            Value* variable = VariableOfEntry(scope, entry);
            if (!variable || !IsDefined(variable, nullptr))
                continue;
            if (std::strpbrk(entry, "\r\n")) {
                // Only the first refused name is kept for the message.
                if (refused.empty())
                    refused.assign(entry, NamePartLength(entry));
                continue;
            }
            fprintf(file, "SET %s\n", BatchText(entry, std::strlen(entry)).c_str());
        }
    }
    bool written = !std::ferror(file);
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, because buffered text may reach the disk only now.
    written = std::fclose(file) == 0 && written;
    if (!written)
        return RaiseError(cx, ErrorNumber::EnvironmentFileWrite, fileName);
    if (!refused.empty())
        return RaiseError(cx, ErrorNumber::EnvironmentLineBreak, refused.c_str(), fileName);
    return true;
}
