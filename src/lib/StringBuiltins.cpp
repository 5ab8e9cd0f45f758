// The string group: strings and memory blocks, as in string.h.
//
// Texts are read from the element an argument refers to, and only as far as
// the array stores them; bytes that an array does not store read as zeros
// and nothing here grows an array just to read it. Every text is copied out
// before a destination is written, since a destination may share its
// storage with a source (strcpy(s, s + 1)). Positions are handed back as new
// values on the same array, as the + operator makes them; "not found" is the
// integer 0.
//
// A count below zero counts as zero.
#include "base/Fatal.h"
#include "core/eval/Errors.h"
#include "core/eval/Value.h"
#include "lib/ByteText.h"
#include "lib/GroupTables.h"
#include "lib/StringAlgorithms.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

// The string strtok works on: a handle on the array it was given, and the
// index (relative to that handle) where the next search starts.
struct StringGroupState {
    Value* text = nullptr;
    int32_t next = 0;
};

GroupState* ConstructStringState(InterpContext* cx, GroupState* parentState) {
    // A run starts with no string of its own, whatever its parent tokenizes.
    return reinterpret_cast<GroupState*>(new StringGroupState);
}

void DestroyStringState(InterpContext* cx, GroupState* state) {
    auto* strings = reinterpret_cast<StringGroupState*>(state);
    if (strings->text)
        ReleaseValue(strings->text);
    delete strings;
}

namespace {

// Bytes taken out of an array before a destination is written (the two
// may share their storage: strcpy(s, s + 1), strcat(s, s)); on the stack
// when they are few, as most texts are.
class ByteBuffer {
public:
    explicit ByteBuffer(size_t size) {
        if (size > sizeof small_) {
            large_.resize(size);
            data_ = large_.data();
        }
    }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    char* data() { return data_; }

private:
    char small_[256];
    std::string large_;
    char* data_ = small_;
};

StringGroupState* StateOf(InterpContext* cx) {
    return reinterpret_cast<StringGroupState*>(GroupStateOf(cx));
}

int32_t MaximumIndex(Value* value) { return GetSpan(value, nullptr); }

bool CountArg(InterpContext* cx, uint32_t index, int32_t* count) {
    Value* value = CheckedArg(cx, index, ArgCheck::Numeric);
    if (!value)
        return false;
    *count = std::max(0, ScalarAsInteger(value));
    return true;
}

// The low 8 bits, as the C functions take a character.
bool CharacterArg(InterpContext* cx, uint32_t index, char* character) {
    Value* value = CheckedArg(cx, index, ArgCheck::Numeric);
    if (!value)
        return false;
    *character = static_cast<char>(static_cast<uint8_t>(ScalarAsInteger(value)));
    return true;
}

// A destination becomes a one-dimensional byte array, whatever it was.
bool MakeByteArray(InterpContext* cx, Value* destination) {
    return Retype(destination, cx, TypeByte, 1);
}

bool MakeString(InterpContext* cx, Value* destination) {
    if (!MakeByteArray(cx, destination))
        return false;
    MarkString(destination);
    return true;
}

void ReturnPosition(InterpContext* cx, Value* text, size_t index) {
    ReturnValue(cx, ElementOf(text, static_cast<int32_t>(index), false), ResultKind::New);
}

void ReturnFound(InterpContext* cx, Value* text, size_t index) {
    if (index == std::string::npos)
        ReturnInt(cx, 0);
    else
        ReturnPosition(cx, text, index);
}

int BuiltinStrlen(InterpContext* cx) {
    if (Value* text = CheckedArg(cx, 0, ArgCheck::String))
        ReturnInt(cx, static_cast<int32_t>(TextView(text).size()));
    return 0;
}

// strcpy(destination, text) and strncpy(destination, text, n): the first
// n - 1 characters, then zeros up to element n - 1, so that the copy is
// always ended (unlike C's strncpy). strcpy is n = length + 1.
int BuiltinStrcpy(InterpContext* cx) {
    Value* destination = Arg(cx, 0);
    Value* source = CheckedArg(cx, 1, ArgCheck::String);
    if (!source)
        return 0;
    bool counted = ArgCount(cx) == 3;
    int32_t count = 0;
    if (counted && !CountArg(cx, 2, &count))
        return 0;
    std::string_view text = TextView(source);
    if (!counted)
        count = static_cast<int32_t>(std::min<size_t>(text.size() + 1, INT32_MAX));
    size_t kept = count > 0 ? std::min(text.size(), size_t(count) - 1) : 0;
    ByteBuffer bytes{size_t(count)};
    std::memcpy(bytes.data(), text.data(), kept);
    std::memset(bytes.data() + kept, 0, size_t(count) - kept);
    if (!MakeString(cx, destination))
        return 0;
    if (count > 0)
        WriteBytes(destination, bytes.data(), 0, size_t(count));
    ReturnValue(cx, destination, ResultKind::Copy);
    return 0;
}

// strcat(destination, text) and strncat(destination, text, n). Only an
// existing character array can be appended to.
int BuiltinStrcat(InterpContext* cx) {
    Value* destination = CheckedArg(cx, 0, ArgCheck::String);
    Value* source = destination ? CheckedArg(cx, 1, ArgCheck::String) : nullptr;
    if (!source)
        return 0;
    size_t limit = SIZE_MAX;
    if (ArgCount(cx) == 3) {
        int32_t count;
        if (!CountArg(cx, 2, &count))
            return 0;
        limit = size_t(count);
    }
    std::string_view piece = TextView(source);
    piece = piece.substr(0, std::min(piece.size(), limit));
    size_t end = TextView(destination).size();
    // A text longer than an index can name cannot be stored.
    if (end + piece.size() >= size_t(INT32_MAX))
        FatalError(ErrorNumber::OutOfMemory);
    ByteBuffer bytes(piece.size() + 1);
    std::memcpy(bytes.data(), piece.data(), piece.size());
    bytes.data()[piece.size()] = '\0';
    WriteBytes(destination, bytes.data(), static_cast<int32_t>(end), piece.size() + 1);
    ReturnValue(cx, destination, ResultKind::Copy);
    return 0;
}

// The comparisons of strcmp, strncmp and their case-blind relatives; the
// variants with a count have three arguments.
void CompareTexts(InterpContext* cx, bool foldCase) {
    Value* a = CheckedArg(cx, 0, ArgCheck::String);
    Value* b = a ? CheckedArg(cx, 1, ArgCheck::String) : nullptr;
    if (!b)
        return;
    int32_t count = INT32_MAX;
    if (ArgCount(cx) == 3 && !CountArg(cx, 2, &count))
        return;
    ReturnInt(cx, CompareText(TextView(a), TextView(b), size_t(count), foldCase));
}

int BuiltinStrcmp(InterpContext* cx) {
    CompareTexts(cx, false);
    return 0;
}

int BuiltinStricmp(InterpContext* cx) {
    CompareTexts(cx, true);
    return 0;
}

// strchr and strrchr find the character 0 at the terminating zero.
void FindCharacter(InterpContext* cx, bool last) {
    Value* text = CheckedArg(cx, 0, ArgCheck::String);
    char character;
    if (!text || !CharacterArg(cx, 1, &character))
        return;
    std::string_view bytes = TextView(text);
    if (character == '\0')
        ReturnPosition(cx, text, bytes.size());
    else
        ReturnFound(cx, text, last ? bytes.rfind(character) : bytes.find(character));
}

int BuiltinStrchr(InterpContext* cx) {
    FindCharacter(cx, false);
    return 0;
}

int BuiltinStrrchr(InterpContext* cx) {
    FindCharacter(cx, true);
    return 0;
}

// The two texts of strstr, strpbrk, strspn and strcspn, read in place:
// each caller is done with them before it hands back its result.
bool TwoTexts(InterpContext* cx, Value** a, std::string_view* textA, std::string_view* textB) {
    *a = CheckedArg(cx, 0, ArgCheck::String);
    Value* b = *a ? CheckedArg(cx, 1, ArgCheck::String) : nullptr;
    if (!b)
        return false;
    *textA = TextView(*a);
    *textB = TextView(b);
    return true;
}

int BuiltinStrstr(InterpContext* cx) {
    Value* a;
    std::string_view text, wanted;
    if (TwoTexts(cx, &a, &text, &wanted))
        ReturnFound(cx, a, FindText(text, wanted));
    return 0;
}

int BuiltinStrpbrk(InterpContext* cx) {
    Value* a;
    std::string_view text, set;
    if (TwoTexts(cx, &a, &text, &set))
        ReturnFound(cx, a, set.empty() ? std::string::npos : text.find_first_of(set));
    return 0;
}

int BuiltinStrspn(InterpContext* cx) {
    Value* a;
    std::string_view text, set;
    if (TwoTexts(cx, &a, &text, &set))
        ReturnInt(cx, static_cast<int32_t>(std::min(text.find_first_not_of(set), text.size())));
    return 0;
}

int BuiltinStrcspn(InterpContext* cx) {
    Value* a;
    std::string_view text, set;
    if (TwoTexts(cx, &a, &text, &set))
        ReturnInt(cx, static_cast<int32_t>(std::min(text.find_first_of(set), text.size())));
    return 0;
}

// strlwr and strupr change ASCII letters only, as the C library does in the
// "C" locale the interpreter runs in.
void ConvertCase(InterpContext* cx, unsigned char (*convert)(unsigned char)) {
    Value* text = CheckedArg(cx, 0, ArgCheck::String);
    if (!text)
        return;
    std::string bytes = TextFrom(text);
    for (char& c : bytes)
        c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    WriteBytes(text, bytes.data(), 0, bytes.size());
    ReturnValue(cx, text, ResultKind::Copy);
}

int BuiltinStrlwr(InterpContext* cx) {
    ConvertCase(cx, FoldAscii);
    return 0;
}

int BuiltinStrupr(InterpContext* cx) {
    ConvertCase(cx, UpperAscii);
    return 0;
}

int BuiltinStrerror(InterpContext* cx) {
    Value* number = CheckedArg(cx, 0, ArgCheck::Numeric);
    if (!number)
        return 0;
    const char* message = std::strerror(ScalarAsInteger(number));
    HeldValue text(NewValue(TypeUndefined, 0));
    if (AssignString(text.get(), cx, message, std::strlen(message)))
        ReturnValue(cx, text.Release(), ResultKind::New);
    return 0;
}

// strtok(text, delimiters) starts on a new text; strtok(0, delimiters)
// goes on with the one this run's string group remembers.
int BuiltinStrtok(InterpContext* cx) {
    Value* first = Arg(cx, 0);
    bool restart = !IsNull(first);
    if (restart && !CheckedArg(cx, 0, ArgCheck::String))
        return 0;
    Value* delimiterArg = CheckedArg(cx, 1, ArgCheck::String);
    if (!delimiterArg)
        return 0;
    std::string delimiters = TextFrom(delimiterArg);
    StringGroupState* state = StateOf(cx);
    if (restart) {
        if (state->text)
            ReleaseValue(state->text);
        state->text = ElementOf(first, 0, false);
        state->next = 0;
    }
    if (!state->text) {
        ReturnInt(cx, 0);
        return 0;
    }
    std::string text = TextFrom(state->text, state->next);
    TokenStep step = NextToken(text, delimiters);
    int32_t at = state->next;
    state->next = at + static_cast<int32_t>(step.end) + (step.delimited ? 1 : 0);
    if (!step.found) {
        ReturnInt(cx, 0);
        return 0;
    }
    if (step.delimited)
        WriteBytes(state->text, "", at + static_cast<int32_t>(step.end), 1);
    ReturnPosition(cx, state->text, size_t(at) + step.start);
    return 0;
}

// memchr(bytes, character [, n]): without n the whole array from the
// element referred to, marked as a string first; with n at most n bytes,
// and never beyond what the array stores.
int BuiltinMemchr(InterpContext* cx) {
    bool withCount = ArgCount(cx) == 3;
    Value* bytes = CheckedArg(cx, 0, withCount ? ArgCheck::Bytes : ArgCheck::String);
    char character;
    if (!bytes || !CharacterArg(cx, 1, &character))
        return 0;
    int32_t count = MaximumIndex(bytes) + 1;
    if (withCount) {
        int32_t wanted;
        if (!CountArg(cx, 2, &wanted))
            return 0;
        count = std::min(count, wanted);
    }
    ReturnFound(cx, bytes, BytesFrom(bytes, count).find(character));
    return 0;
}

void CompareBlocks(InterpContext* cx, bool foldCase) {
    Value* a = CheckedArg(cx, 0, ArgCheck::Bytes);
    Value* b = a ? CheckedArg(cx, 1, ArgCheck::Bytes) : nullptr;
    if (!b)
        return;
    bool hasCount = ArgCount(cx) == 3;
    int32_t count = 0;
    if (hasCount && !CountArg(cx, 2, &count))
        return;
    int32_t maximumA = MaximumIndex(a);
    int32_t maximumB = MaximumIndex(b);
    // Only as much as the comparison can reach: up to the count and the
    // array's own end.
    auto reach = [&](int32_t maximum) {
        return int32_t(std::min<int64_t>(hasCount ? count : maximum, maximum) + 1);
    };
    ReturnInt(cx,
              CompareMemory(BytesFrom(a, reach(maximumA)), maximumA, BytesFrom(b, reach(maximumB)),
                            maximumB, hasCount, count, foldCase));
}

int BuiltinMemcmp(InterpContext* cx) {
    CompareBlocks(cx, false);
    return 0;
}

int BuiltinMemicmp(InterpContext* cx) {
    CompareBlocks(cx, true);
    return 0;
}

// memcpy and memmove(destination, source [, n]): n is all the source from
// the element referred to when absent. The bytes are taken out first, which
// handles overlap as memmove does.
int BuiltinMemcpy(InterpContext* cx) {
    Value* destination = Arg(cx, 0);
    Value* source = CheckedArg(cx, 1, ArgCheck::Bytes);
    if (!source)
        return 0;
    // All of a source whose highest index is the largest one is more bytes
    // than a count can name: as many as it can.
    int32_t count =
        static_cast<int32_t>(std::min<int64_t>(int64_t(MaximumIndex(source)) + 1, INT32_MAX));
    if (ArgCount(cx) == 3 && !CountArg(cx, 2, &count))
        return 0;
    std::string bytes = BytesFrom(source, count);
    if (!MakeByteArray(cx, destination))
        return 0;
    WriteBytes(destination, bytes.data(), 0, bytes.size());
    ReturnValue(cx, destination, ResultKind::Copy);
    return 0;
}

// memset(destination, character [, n]): n is the destination from the
// element referred to to its end when absent.
int BuiltinMemset(InterpContext* cx) {
    Value* destination = Arg(cx, 0);
    char character;
    if (!CharacterArg(cx, 1, &character))
        return 0;
    bool withCount = ArgCount(cx) == 3;
    int32_t count = 0;
    if (withCount && !CountArg(cx, 2, &count))
        return 0;
    if (!MakeByteArray(cx, destination))
        return 0;
    if (!withCount)
        count = std::max(0, MaximumIndex(destination) + 1);
    std::string bytes(size_t(count), character);
    WriteBytes(destination, bytes.data(), 0, bytes.size());
    ReturnValue(cx, destination, ResultKind::Copy);
    return 0;
}

} // namespace

constexpr BuiltinEntry StringBuiltins[] = {
    {"memchr", BuiltinMemchr, 2, 3},
    {"memcmp", BuiltinMemcmp, 2, 3},
    {"memcpy", BuiltinMemcpy, 2, 3},
    {"memicmp", BuiltinMemicmp, 2, 3},
    {"memmove", BuiltinMemcpy, 2, 3},
    {"memset", BuiltinMemset, 2, 3},
    {"strcat", BuiltinStrcat, 2, 2, ReadsSecond},
    {"strchr", BuiltinStrchr, 2, 2},
    {"strcmp", BuiltinStrcmp, 2, 2, ReadsFirst | ReadsSecond},
    {"strcmpi", BuiltinStricmp, 2, 2, ReadsFirst | ReadsSecond},
    {"strcpy", BuiltinStrcpy, 2, 2, ReadsSecond},
    {"strcspn", BuiltinStrcspn, 2, 2, ReadsFirst | ReadsSecond},
    {"strerror", BuiltinStrerror, 1, 1},
    {"stricmp", BuiltinStricmp, 2, 2, ReadsFirst | ReadsSecond},
    {"strlen", BuiltinStrlen, 1, 1, ReadsFirst},
    {"strlwr", BuiltinStrlwr, 1, 1},
    {"strncat", BuiltinStrcat, 3, 3, ReadsSecond},
    {"strncmp", BuiltinStrcmp, 3, 3, ReadsFirst | ReadsSecond},
    {"strncmpi", BuiltinStricmp, 3, 3, ReadsFirst | ReadsSecond},
    {"strncpy", BuiltinStrcpy, 3, 3, ReadsSecond},
    {"strnicmp", BuiltinStricmp, 3, 3, ReadsFirst | ReadsSecond},
    {"strpbrk", BuiltinStrpbrk, 2, 2, ReadsSecond},
    {"strrchr", BuiltinStrrchr, 2, 2},
    {"strspn", BuiltinStrspn, 2, 2, ReadsFirst | ReadsSecond},
    {"strstr", BuiltinStrstr, 2, 2, ReadsSecond},
    {"strtok", BuiltinStrtok, 2, 2},
    {"strupr", BuiltinStrupr, 1, 1},
    {nullptr, nullptr, 0, 0},
};
