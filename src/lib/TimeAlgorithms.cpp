/*
 * Turns second counts into calendar fields and prepares text and formats for printing them, with
 * no clock, locale or time zone consulted. UtcFromSeconds splits a count into a day and a second
 * of that day, and the date, weekday and day of the year all follow from the day number. The text
 * functions work on a given tm and share no state. PortableTimeFormat returns another format, not
 * the final text.
 */
#include "lib/TimeAlgorithms.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int64_t SecondsPerDay = 86400;

// Rounds down where C++ division truncates toward zero: -1 second gives day -1, which leaves
// second 86399, or 23:59:59 on 1969-12-31.
int64_t FloorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Year, month (1 to 12) and day of the day count from 1970-01-01, after
// Howard Hinnant's civil_from_days.
void CivilFromDays(int64_t days, int64_t* year, int* month, int* day) {
    // Days now count from 0000-03-01, so a leap day is the last day of its shifted year.
    days += 719468;
    int64_t era = FloorDivide(days, 146097);
    int64_t dayOfEra = days - era * 146097;
    // Taking out the leap days keeps the quotient within 0 to 399: for the last day, 146096, it is
    // 145999 / 365 = 399.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0: day 306 gives 1532 / 153 = 10, which becomes January 1 of the
    // next calendar year.
    int64_t shifted = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    *month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DayOfYear(int64_t year, int month, int day) {
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return before[month - 1] + day - 1 + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

bool Within(int value, int low, int high) { return value >= low && value <= high; }

const char* Name(const char* const* names, int count, int index) {
    return index >= 0 && index < count ? names[index] : "???";
}

} // namespace

std::tm UtcFromSeconds(int64_t seconds) {
    int64_t days = FloorDivide(seconds, SecondsPerDay);
    int64_t second = seconds - days * SecondsPerDay;
    int64_t year;
    int month, day;
    CivilFromDays(days, &year, &month, &day);
    std::tm time{};
    time.tm_sec = int(second % 60);
    time.tm_min = int(second / 60 % 60);
    time.tm_hour = int(second / 3600);
    time.tm_mday = day;
    time.tm_mon = month - 1;
    time.tm_year = int(year - 1900);
    // Flooring keeps days before 1970 in range: day -5 gives -1 + 7 = 6, a Saturday.
    time.tm_wday = int(days + 4 - FloorDivide(days + 4, 7) * 7); // 1970-01-01 was a Thursday
    time.tm_yday = DayOfYear(year, month, day);
    time.tm_isdst = 0;
    return time;
}

std::string AscTimeText(const std::tm& time) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[128];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d ", Name(days, 7, time.tm_wday),
                  Name(months, 12, time.tm_mon), time.tm_mday, time.tm_hour, time.tm_min,
                  time.tm_sec);
    // The year by itself: 1900 plus the member may not fit an int.
    return text + std::to_string(1900LL + time.tm_year) + "\n";
}

bool FitsStrftime(const std::tm& time) {
    // Each member is checked alone, so February 31 passes, while a leap second of 60 does not.
    return Within(time.tm_sec, 0, 59) && Within(time.tm_min, 0, 59) &&
           Within(time.tm_hour, 0, 23) && Within(time.tm_mday, 1, 31) &&
           Within(time.tm_mon, 0, 11) && Within(time.tm_year, -1900, 8099) &&
           Within(time.tm_wday, 0, 6) && Within(time.tm_yday, 0, 365);
}

std::string PortableTimeFormat(std::string_view format, const std::tm& time) {
    static const char kept[] = "aAbBcdHIjmMpSUwWxXyYZ%";
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 == format.size()) {
            out += "%%";
            break;
        }
        char conversion = format[++i];
        switch (conversion) {
        case 'D': out += "%m/%d/%y"; break;
        case 'F': out += "%Y-%m-%d"; break;
        case 'R': out += "%H:%M"; break;
        case 'T': out += "%H:%M:%S"; break;
        case 'h': out += "%b"; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        // Written out from tm_mday at once, since %d would pad with a zero, not a space.
        case 'e': {
            char day[16];
            std::snprintf(day, sizeof day, "%2d", time.tm_mday);
            out += day;
            break;
        }
        default:
            // strchr also finds the terminating zero, so a zero byte after % must be excluded
            // first.
            if (conversion != '\0' && std::strchr(kept, conversion)) {
                out += '%';
                out += conversion;
            } else {
                out += "%%";
                out += conversion;
            }
        }
    }
    return out;
}
