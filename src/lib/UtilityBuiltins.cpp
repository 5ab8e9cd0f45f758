// The general-utilities group: conversions, sorting, random numbers, exit and the environment.
#include "core/eval/Errors.h"
#include "core/eval/InterpContext.h"
#include "core/eval/Value.h"
#include "lib/EnvironmentBuiltins.h"
#include "lib/GroupTables.h"
#include "lib/ProgramControl.h"
#include "lib/SortBuiltins.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// The generator state of rand, shared by every run as the C library's is.
uint32_t randomState = 1;

const char* TextOf(Value* text) { return static_cast<const char*>(ElementAddress(text, 0)); }

// A C long of the 32-bit platform: what strtoll read, saturated (with
// ERANGE) as a 32-bit strtol saturates, whatever the size of this
// platform's long.
int32_t SaturatedLong(long long number) {
    if (number > INT32_MAX || number < INT32_MIN) {
        errno = ERANGE;
        return number > 0 ? INT32_MAX : INT32_MIN;
    }
    return static_cast<int32_t>(number);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// strtol's reading of `text`: the number and, in `*used`, how many
// characters it took. Hexadecimal text (base 16, or base 0 with a "0x"
// prefix) is read by our own rule: at most 16 digits, no sign, accumulated
// modulo 2^32 without any overflow limit, so 0xFFFFFFFF is -1. Everything
// else is the C library's strtol on a 32-bit long.
int32_t ReadLong(const char* text, int32_t base, size_t* used) {
    const char* at = text;
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')
        ++at;
    bool prefixed = at[0] == '0' && (at[1] == 'x' || at[1] == 'X');
    if (base == 16 || (base == 0 && prefixed)) {
        if (prefixed)
            at += 2;
        uint32_t number = 0;
        int digits = 0;
        for (int digit; digits < 16 && (digit = HexDigit(*at)) >= 0; ++digits, ++at)
            number = number * 16 + static_cast<uint32_t>(digit);
        *used = digits > 0 ? static_cast<size_t>(at - text) : 0;
        return static_cast<int32_t>(number);
    }
    if (base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        *used = 0;
        return 0;
    }
    char* end = nullptr;
    long long number = std::strtoll(text, &end, base);
    *used = static_cast<size_t>(end - text);
    return SaturatedLong(number);
}

// The end variable of strtol and strtod: a reference into the text at the
// first character not used.
bool SetEnd(InterpContext* cx, uint32_t index, Value* text, size_t used) {
    Value* end = Arg(cx, index);
    if (!end)
        return false;
    HeldValue position(ElementOf(text, static_cast<int32_t>(used), false));
    return Assign(end, cx, position.get());
}

// strtod, settled as the math builtins settle their results: a NaN read is
// the one positive NaN, and errno changes only to ERANGE for a number out of
// range (some C libraries clear errno on the way).
double ReadDouble(const char* text, char** end) {
    int saved = errno;
    errno = 0;
    double number = std::strtod(text, end);
    if (errno != ERANGE)
        errno = saved;
    return std::isnan(number) ? std::numeric_limits<double>::quiet_NaN() : number;
}

Value* DivStructure(int32_t quotient, int32_t remainder) {
    Value* result = NewValue(TypeStructure, 0);
    WriteScalar(FindMember(result, "quot", true, TypeInteger, 0), &quotient, TypeInteger);
    WriteScalar(FindMember(result, "rem", true, TypeInteger, 0), &remainder, TypeInteger);
    return result;
}

// min and max: the argument that `better` prefers over every earlier one.
int Extreme(InterpContext* cx, bool (*better)(int32_t order)) {
    Value* best = nullptr;
    for (uint32_t i = 0; i < ArgCount(cx); ++i) {
        Value* value = Arg(cx, i);
        if (!IsDefined(value, cx))
            return 0;
        if (!best || better(Compare(value, best)))
            best = value;
    }
    ReturnValue(cx, best, ResultKind::Copy);
    return 0;
}

} // namespace

// abs and labs share a handler: both are on 32-bit integers. The absolute
// value of the least integer wraps to itself, as negation does.
int BuiltinAbs(InterpContext* cx) {
    if (Value* n = CheckedArg(cx, 0, ArgCheck::Numeric)) {
        int32_t number = ScalarAsInteger(n);
        uint32_t magnitude =
            number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
        ReturnInt(cx, static_cast<int32_t>(magnitude));
    }
    return 0;
}

// div and ldiv share a handler. The quotient truncates towards zero; the
// least integer divided by -1 wraps to itself with no remainder, as the
// division operator gives.
int BuiltinDiv(InterpContext* cx) {
    Value* a = CheckedArg(cx, 0, ArgCheck::Numeric);
    Value* b = a ? CheckedArg(cx, 1, ArgCheck::Numeric) : nullptr;
    if (!b)
        return 0;
    int32_t dividend = ScalarAsInteger(a);
    int32_t divisor = ScalarAsInteger(b);
    if (divisor == 0) {
        RaiseText(cx, MessageText(ErrorNumber::DivideByZero));
        return 0;
    }
    if (dividend == INT32_MIN && divisor == -1)
        ReturnValue(cx, DivStructure(INT32_MIN, 0), ResultKind::New);
    else
        ReturnValue(cx, DivStructure(dividend / divisor, dividend % divisor), ResultKind::New);
    return 0;
}

// Of equal values the earliest wins: a later one replaces it only when
// strictly less (min) or greater (max).
int BuiltinMin(InterpContext* cx) {
    return Extreme(cx, [](int32_t order) { return order < 0; });
}

int BuiltinMax(InterpContext* cx) {
    return Extreme(cx, [](int32_t order) { return order > 0; });
}

// atoi and atol share a handler: both read a 32-bit integer, saturating
// where a 32-bit long would.
int BuiltinAtoi(InterpContext* cx) {
    if (const char* text = StringArg(cx, 0)) {
        int saved = errno;
        int32_t number = SaturatedLong(std::strtoll(text, nullptr, 10));
        errno = saved; // atoi reports nothing
        ReturnInt(cx, number);
    }
    return 0;
}

// atof is strtod without the end, as C defines it; not every C library's
// own atof reads "inf", "nan" and hexadecimal text as its strtod does.
int BuiltinAtof(InterpContext* cx) {
    if (const char* text = StringArg(cx, 0))
        ReturnFloat(cx, ReadDouble(text, nullptr));
    return 0;
}

// strtod(text [, end]).
int BuiltinStrtod(InterpContext* cx) {
    Value* text = CheckedArg(cx, 0, ArgCheck::String);
    if (!text)
        return 0;
    const char* start = TextOf(text);
    char* end = nullptr;
    double number = ReadDouble(start, &end);
    if (ArgCount(cx) < 2 || SetEnd(cx, 1, text, static_cast<size_t>(end - start)))
        ReturnFloat(cx, number);
    return 0;
}

// strtol(text [, end [, base]]): base 0 when it is not given.
int BuiltinStrtol(InterpContext* cx) {
    Value* text = CheckedArg(cx, 0, ArgCheck::String);
    if (!text)
        return 0;
    int32_t base = 0;
    if (ArgCount(cx) == 3) {
        Value* given = CheckedArg(cx, 2, ArgCheck::Numeric);
        if (!given)
            return 0;
        base = ScalarAsInteger(given);
    }
    size_t used = 0;
    int32_t number = ReadLong(TextOf(text), base, &used);
    if (ArgCount(cx) < 2 || SetEnd(cx, 1, text, used))
        ReturnInt(cx, number);
    return 0;
}

// The generator of the C standard's example, so that a seed gives the same
// sequence on every platform.
int BuiltinRand(InterpContext* cx) {
    randomState = randomState * 1103515245u + 12345u;
    ReturnInt(cx, static_cast<int32_t>((randomState / 65536) % 32768));
    return 0;
}

// srand([seed]): without a seed, the current second combined with the
// milliseconds of the current time.
int BuiltinSrand(InterpContext* cx) {
    if (ArgCount(cx) == 1) {
        Value* seed = CheckedArg(cx, 0, ArgCheck::Numeric);
        if (seed)
            randomState = static_cast<uint32_t>(ScalarAsInteger(seed));
        return 0;
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
    randomState = static_cast<uint32_t>(std::time(nullptr)) ^ static_cast<uint32_t>(milliseconds);
    return 0;
}

extern const BuiltinEntry UtilityBuiltins[] = {
    {"abort", BuiltinAbort, 0, 1},
    {"abs", BuiltinAbs, 1, 1},
    {"atexit", BuiltinAtexit, 1, 1},
    {"atoi", BuiltinAtoi, 1, 1},
    {"atol", BuiltinAtoi, 1, 1},
    {"bsearch", BuiltinBsearch, 3, 4},
    {"div", BuiltinDiv, 2, 2},
    {"exit", BuiltinExit, 1, 1},
    {"getenv", BuiltinGetenv, 0, 1},
    {"putenv", BuiltinPutenv, 2, 2},
    {"labs", BuiltinAbs, 1, 1},
    {"ldiv", BuiltinDiv, 2, 2},
    {"max", BuiltinMax, 1, NoUpperBound},
    {"min", BuiltinMin, 1, NoUpperBound},
    {"qsort", BuiltinQsort, 2, 3},
    {"rand", BuiltinRand, 0, 0},
    {"srand", BuiltinSrand, 0, 1},
    {"strtol", BuiltinStrtol, 1, 3},
    {"system", BuiltinSystem, 1, NoUpperBound},
    {"atof", BuiltinAtof, 1, 1},
    {"strtod", BuiltinStrtod, 1, 2},
    {nullptr, nullptr, 0, 0},
};
