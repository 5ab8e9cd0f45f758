// The time group: the processor clock and calendar times.
//
// Script times are 32-bit second counts. Where the C library cannot convert
// a time, the result is still defined and the same everywhere:
// - gmtime of a time the C library refuses (msvcrt refuses times before
//   1970) is worked out by calendar arithmetic, which gives exactly what
//   gmtime gives where it succeeds;
// - localtime and ctime of such a time give that UTC time (tm_isdst 0);
// - mktime of a structure the C library cannot convert, or whose time does
//   not fit 32 bits (past 2038 where the library counts in 64), returns -1 and
//   writes the nine members back as they were read (missing ones as 0,
//   tm_isdst as -1);
// - strftime of a structure whose members lie outside their ranges (which
//   some C libraries treat as a fatal misuse) writes an empty text and
//   returns 0, as it does when the text does not fit.
#include "core/eval/Value.h"
#include "lib/ByteText.h"
#include "lib/GroupTables.h"
#include "lib/TimeAlgorithms.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

// The time when the run's groups were built; clock counts from there. It
// counts time as it passes (a wait counts, as where the C library's clock
// is the time since the program started), not the processor time some C
// libraries give, which stands still while a script waits.
struct TimeGroupState {
    std::chrono::steady_clock::time_point start;
};

GroupState* ConstructTimeState(InterpContext* cx, GroupState* parentState) {
    return reinterpret_cast<GroupState*>(new TimeGroupState{std::chrono::steady_clock::now()});
}

void DestroyTimeState(InterpContext* cx, GroupState* state) {
    delete reinterpret_cast<TimeGroupState*>(state);
}

namespace {

// strftime's maximum size when none is given.
constexpr int32_t DefaultTimeTextSize = 1000;
// No conversion of the portable format writes more than this (the longest
// are the names of time zones and the locale's date and time).
constexpr size_t LongestConversion = 128;
constexpr int32_t ClockUnitsPerSecond = 100; // CLOCKS_PER_SEC as scripts see it

// The members of a tm structure, in the order of the C structure.
struct TmMember {
    const char* name;
    int std::tm::*field;
};

constexpr TmMember TmMembers[] = {
    {"tm_sec", &std::tm::tm_sec},     {"tm_min", &std::tm::tm_min},
    {"tm_hour", &std::tm::tm_hour},   {"tm_mday", &std::tm::tm_mday},
    {"tm_mon", &std::tm::tm_mon},     {"tm_year", &std::tm::tm_year},
    {"tm_wday", &std::tm::tm_wday},   {"tm_yday", &std::tm::tm_yday},
    {"tm_isdst", &std::tm::tm_isdst},
};

// A missing or undefined member reads as 0, tm_isdst as -1 (not known).
std::tm ReadTm(Value* structure) {
    std::tm time{};
    for (const TmMember& member : TmMembers) {
        Value* value = FindMember(structure, member.name, false, TypeUndefined, 0);
        bool missing = !value || !IsNumericScalar(value);
        time.*member.field =
            missing ? (member.field == &std::tm::tm_isdst ? -1 : 0) : ScalarAsInteger(value);
    }
    return time;
}

bool WriteTm(InterpContext* cx, Value* structure, const std::tm& time) {
    for (const TmMember& member : TmMembers) {
        Value* value = FindMember(structure, member.name, true, TypeUndefined, 0);
        HeldValue number(NewIntValue(time.*member.field));
        if (!Assign(value, cx, number.get()))
            return false;
    }
    return true;
}

void ReturnTm(InterpContext* cx, const std::tm& time) {
    HeldValue structure(NewValue(TypeStructure, 0));
    if (WriteTm(cx, structure.get(), time))
        ReturnValue(cx, structure.Release(), ResultKind::New);
}

void ReturnText(InterpContext* cx, const std::string& text) {
    HeldValue value(NewValue(TypeUndefined, 0));
    if (AssignString(value.get(), cx, text.data(), text.size()))
        ReturnValue(cx, value.Release(), ResultKind::New);
}

std::tm UtcTime(int32_t seconds) {
    std::time_t time = seconds;
    const std::tm* converted = std::gmtime(&time);
    return converted ? *converted : UtcFromSeconds(seconds);
}

std::tm LocalTime(int32_t seconds) {
    std::time_t time = seconds;
    const std::tm* converted = std::localtime(&time);
    return converted ? *converted : UtcFromSeconds(seconds);
}

// The time argument of ctime, gmtime and localtime: an integer.
bool TimeArg(InterpContext* cx, int32_t* seconds) {
    Value* value = CheckedArg(cx, 0, ArgCheck::Long);
    if (!value)
        return false;
    *seconds = ScalarAsInteger(value);
    return true;
}

int BuiltinClock(InterpContext* cx) {
    auto start = reinterpret_cast<TimeGroupState*>(GroupStateOf(cx))->start;
    auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    int64_t elapsed = int64_t(passed.count()) * ClockUnitsPerSecond / 1000;
    ReturnInt(cx, static_cast<int32_t>(elapsed));
    return 0;
}

int BuiltinTime(InterpContext* cx) {
    HeldValue now(NewIntValue(static_cast<int32_t>(std::time(nullptr))));
    if (ArgCount(cx) == 1 && !Assign(Arg(cx, 0), cx, now.get()))
        return 0;
    ReturnValue(cx, now.Release(), ResultKind::New);
    return 0;
}

int BuiltinDifftime(InterpContext* cx) {
    Value* later = CheckedArg(cx, 0, ArgCheck::Numeric);
    Value* earlier = later ? CheckedArg(cx, 1, ArgCheck::Numeric) : nullptr;
    if (earlier)
        ReturnFloat(cx, std::difftime(std::time_t(ScalarAsInteger(later)),
                                      std::time_t(ScalarAsInteger(earlier))));
    return 0;
}

int BuiltinMktime(InterpContext* cx) {
    Value* structure = CheckedArg(cx, 0, ArgCheck::Struct);
    if (!structure)
        return 0;
    std::tm read = ReadTm(structure);
    std::tm time = read;
    // mktime ignores tm_wday and sets it on success: a -1 left there tells
    // a failure from the time one second before 1970.
    time.tm_wday = -1;
    std::time_t result = std::mktime(&time);
    // A time a script's 32-bit number cannot hold is one the library cannot
    // convert, as where the C library's own time is 32 bits.
    bool fits = result >= INT32_MIN && result <= INT32_MAX;
    if ((result == std::time_t(-1) && time.tm_wday == -1) || !fits) {
        time = read;
        result = -1;
    }
    if (WriteTm(cx, structure, time))
        ReturnInt(cx, static_cast<int32_t>(result));
    return 0;
}

int BuiltinAsctime(InterpContext* cx) {
    if (Value* structure = CheckedArg(cx, 0, ArgCheck::Struct))
        ReturnText(cx, AscTimeText(ReadTm(structure)));
    return 0;
}

int BuiltinCtime(InterpContext* cx) {
    int32_t seconds;
    if (TimeArg(cx, &seconds))
        ReturnText(cx, AscTimeText(LocalTime(seconds)));
    return 0;
}

int BuiltinGmtime(InterpContext* cx) {
    int32_t seconds;
    if (TimeArg(cx, &seconds))
        ReturnTm(cx, UtcTime(seconds));
    return 0;
}

int BuiltinLocaltime(InterpContext* cx) {
    int32_t seconds;
    if (TimeArg(cx, &seconds))
        ReturnTm(cx, LocalTime(seconds));
    return 0;
}

// The formatted text, or empty when it does not fit in `maximum` bytes with
// its zero.
std::string FormatTime(const std::string& format, const std::tm& time, int32_t maximum) {
    if (maximum <= 0 || !FitsStrftime(time))
        return {};
    std::string portable = PortableTimeFormat(format, time);
    // A buffer as large as the text can be, not as large as the script
    // allows: the maximum may be any number.
    size_t size = std::min(size_t(maximum), portable.size() * LongestConversion + 1);
    std::string buffer(size, '\0');
    size_t length = std::strftime(buffer.data(), buffer.size(), portable.c_str(), &time);
    buffer.resize(length);
    return buffer;
}

// strftime(destination [, maximum], format, tm).
int BuiltinStrftime(InterpContext* cx) {
    bool withMaximum = ArgCount(cx) == 4;
    Value* destination = Arg(cx, 0);
    int32_t maximum = DefaultTimeTextSize;
    if (withMaximum) {
        Value* value = CheckedArg(cx, 1, ArgCheck::Numeric);
        if (!value)
            return 0;
        maximum = ScalarAsInteger(value);
    }
    uint32_t next = withMaximum ? 2 : 1;
    Value* format = CheckedArg(cx, next, ArgCheck::String);
    Value* structure = format ? CheckedArg(cx, next + 1, ArgCheck::Struct) : nullptr;
    if (!structure)
        return 0;
    std::string text = FormatTime(TextFrom(format), ReadTm(structure), maximum);
    if (!Retype(destination, cx, TypeByte, 1))
        return 0;
    MarkString(destination);
    WriteBytes(destination, text.c_str(), 0, text.size() + 1);
    ReturnInt(cx, static_cast<int32_t>(text.size()));
    return 0;
}

} // namespace

constexpr BuiltinEntry TimeBuiltins[] = {
    {"clock", BuiltinClock, 0, 0},       {"difftime", BuiltinDifftime, 2, 2},
    {"mktime", BuiltinMktime, 1, 1},     {"time", BuiltinTime, 0, 1},
    {"asctime", BuiltinAsctime, 1, 1},   {"ctime", BuiltinCtime, 1, 1},
    {"gmtime", BuiltinGmtime, 1, 1},     {"localtime", BuiltinLocaltime, 1, 1},
    {"strftime", BuiltinStrftime, 3, 4}, {nullptr, nullptr, 0, 0},
};
