/*
 * Turns environment entries into script variables when a name is first bound. Creating a scope
 * copies the entries into a null-ended array and makes it current; binding then looks the name up
 * and, on a miss, builds one value from the entries that belong to it. ApplyEnvironmentText picks
 * a handler by the next character, and the member and index handlers call it again on the rest of
 * the text until "=" hands over the value. A scope must therefore exist before a variable is
 * bound.
 */
#include "core/eval/EnvironmentScope.h"

#include "base/Memory.h"
#include "base/Text.h"
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "platform/Environment.h"

#include <cstring>
#include <string>

namespace {

EnvironmentScope* currentScope = nullptr;

// A member name ends at the first character of the language's operators.
constexpr char MemberEnd[] = "+-<>&|=!*/%^~?:,{};()[].'\"`#";

// 99 is above both bases and 10 alike, so a non-digit gives -1, as does a digit too large for the
// base, such as 8 in octal.
int DigitValue(char c, int base) {
    int value = IsDigit(c)               ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
    return value < base ? value : -1;
}

// An index in C notation without a sign: decimal, 0 octal or 0x hexadecimal.
// Returns the characters read, 0 when there is no number.
size_t ScanIndex(const char* text, int32_t* index) {
    if (!IsDigit(*text))
        return 0;
    const char* p = text;
    int base = 10;
    // Without a hexadecimal digit after it, "0x" is read as octal 0 with one character used, and
    // ApplyIndex then refuses the "x" where it needs "]".
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2], 16) >= 0) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    // Unsigned, so that too many digits wrap around instead of overflowing a signed integer.
    uint32_t value = 0;
    for (int digit; (digit = DigitValue(*p, base)) >= 0; ++p)
        value = value * uint32_t(base) + uint32_t(digit);
    *index = static_cast<int32_t>(value);
    return static_cast<size_t>(p - text);
}

// Whether Assign would accept the source without raising.
bool CanTake(const Value* target, const Value* source) {
    int sourceLeft = DimensionsLeft(source);
    if (DimensionsLeft(target) == sourceLeft && IsNumericScalar(target) &&
        IsNumericType(TypeOf(source)))
        return true;
    return CanRetype(target, TypeOf(source), sourceLeft);
}

// For "X=1" the name is X and "=1" goes back to ApplyEnvironmentText. An empty name or one
// starting with a digit is refused before the variable is touched.
bool ApplyMember(Value* variable, InterpContext* cx, const char* text) {
    const char* end = text;
    while (*end && !std::strchr(MemberEnd, *end))
        ++end;
    if (end == text || IsDigit(*text))
        return false;
    if (!IsStructureScalar(variable)) {
        if (!CanRetype(variable, TypeStructure, 0) || !Retype(variable, cx, TypeStructure, 0))
            return false;
    }
    std::string name(text, end);
    Value* member = FindMember(variable, name.c_str(), true, TypeUndefined, 0);
    return ApplyEnvironmentText(member, cx, end);
}

// For "2]=5" one character is read, text[1] must be "]", and "=5" is applied to element 2.
bool ApplyIndex(Value* variable, InterpContext* cx, const char* text) {
    int32_t index;
    size_t used = ScanIndex(text, &index);
    if (used == 0 || text[used] != ']')
        return false;
    if (IsScalar(variable) && TypeOf(variable) != TypeUndefined) {
        // Like a member, an index reshapes a variable that held something
        // else; an element cannot be reshaped.
        if (variable->IsElement())
            return false;
        Undefine(variable);
    }
    HeldValue element(ElementOf(variable, index, true));
    return ApplyEnvironmentText(element.get(), cx, text + used + 1);
}

// The literal is parsed into a temporary, so text that is no literal leaves the variable alone and
// becomes a string. A literal of a shape the variable cannot take fails; it is not retried as a
// string.
bool ApplyValueText(Value* variable, InterpContext* cx, const char* text) {
    HeldValue literal(NewValue(TypeUndefined, 0));
    if (ParseLiteral(literal.get(), cx, text, true, nullptr))
        return CanTake(variable, literal.get()) && Assign(variable, cx, literal.get());
    return CanRetype(variable, TypeByte, 1) && AssignString(variable, cx, text, std::strlen(text));
}

} // namespace

EnvironmentScope* CreateEnvironmentScope(const char* const* entries) {
    auto* scope = new EnvironmentScope;
    for (const char* const* entry = entries; entry && *entry; ++entry) {
        scope->entries.push_back(CopyText(*entry));
        // A second copy, because publishing replaces items in entries while the update file still
        // needs the names from start-up.
        scope->original.emplace_back(*entry);
    }
    scope->entries.push_back(nullptr);
    currentScope = scope;
    return scope;
}

EnvironmentScope* CreateEnvironmentScope() {
    EnvironmentScope* scope = CreateEnvironmentScope(ProcessEnvironmentBlock());
    // From now on the runtime reads the copy, so the C library's getenv and
    // the programs it starts see what scripts publish.
    scope->previousRuntime = SwapRuntimeEnvironment(scope->entries.data());
    scope->installed = true;
    return scope;
}

void DestroyEnvironmentScope(EnvironmentScope* scope) {
    // The runtime must stop reading the entries before they are freed below.
    if (scope->installed)
        SwapRuntimeEnvironment(scope->previousRuntime);
    ClearScope(&scope->variables);
    for (char* entry : scope->entries)
        FreeMemory(entry);
    if (currentScope == scope)
        currentScope = nullptr;
    delete scope;
}

EnvironmentScope* CurrentEnvironmentScope() { return currentScope; }

bool EntryBelongsTo(const char* entry, const char* name, size_t nameLength) {
    if (!EqualFoldedPrefix(entry, name, nameLength))
        return false;
    // The name must end here: LIST owns "LIST[0]=4" but not "LISTING=1".
    char next = entry[nameLength];
    return next == '=' || next == '.' || next == '[';
}

bool ApplyEnvironmentText(Value* variable, InterpContext* cx, const char* text) {
    switch (*text) {
    case '.': return ApplyMember(variable, cx, text + 1);
    case '[': return ApplyIndex(variable, cx, text + 1);
    case '=': return ApplyValueText(variable, cx, text + 1);
    default: return false;
    }
}

Value* BindEnvironmentVariable(InterpContext* cx, const char* name) {
    EnvironmentScope* scope = currentScope;
    if (!scope) {
        // Start-up makes the scope before anything runs; without one there
        // is nowhere to keep the variable.
        RaiseError(cx, ErrorNumber::None);
        return nullptr;
    }
    if (Value* variable = FindLocalVariable(&scope->variables, name))
        return variable;
    size_t length = std::strlen(name);
    // Held as a temporary until every entry has been applied, so a failing entry leaves no
    // half-built variable in the scope.
    HeldValue variable(NewValue(TypeUndefined, 0));
    for (const char* entry : scope->entries) {
        if (!entry || !EntryBelongsTo(entry, name, length))
            continue;
        if (!ApplyEnvironmentText(variable.get(), cx, entry + length)) {
            RaiseError(cx, ErrorNumber::EnvironmentParse, entry);
            return nullptr;
        }
    }
    // Reached without a matching entry too: the undefined variable is kept, so later lookups find
    // it and publishing counts it as named.
    Value* kept = variable.Release();
    AdoptVariable(&scope->variables, name, kept);
    return kept;
}
