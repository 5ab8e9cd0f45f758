// The parts of the time group that do not need the C library, or that keep
// it to what every C library does alike: broken-down UTC time by arithmetic,
// the asctime layout, and the checks and rewriting that make strftime give
// the same text on every platform.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The broken-down UTC time of a second count from 1970, by the proleptic
// Gregorian calendar, for any count; tm_isdst is 0.
std::tm UtcFromSeconds(int64_t seconds);

// The text the C standard defines for asctime ("Sun Sep 16 01:03:52
// 1973\n"). A day or month number outside its range is named "???"; the
// numbers are written as they are.
std::string AscTimeText(const std::tm& time);

// Whether every member of the structure lies in the range strftime may be
// given everywhere (seconds 0 to 59, years 0 to 9999, and so on; tm_isdst
// is free).
bool FitsStrftime(const std::tm& time);

// The format with the conversions of C89 kept, a few later ones (%D %F %R
// %T %e %h %n %t) spelled out in C89 terms, and every other conversion
// (and a lone % at the end) made literal, so that no C library is given a
// conversion it may not know.
std::string PortableTimeFormat(std::string_view format, const std::tm& time);
