// The time group's own calendar arithmetic against the C library's gmtime,
// the asctime layout, and the format rewriting that keeps strftime portable.
#include "lib/TimeAlgorithms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Joins the nine calendar fields into one string, so a single EXPECT_EQ compares them together and
// a failure prints both dates whole. The fields stay raw: years count from 1900 and months from 0,
// so "69-11-31" is 31 December 1969.
std::string Fields(const std::tm& t) {
    return std::to_string(t.tm_year) + '-' + std::to_string(t.tm_mon) + '-' +
           std::to_string(t.tm_mday) + ' ' + std::to_string(t.tm_hour) + ':' +
           std::to_string(t.tm_min) + ':' + std::to_string(t.tm_sec) + " w" +
           std::to_string(t.tm_wday) + " y" + std::to_string(t.tm_yday) + " d" +
           std::to_string(t.tm_isdst);
}

TEST(TimeAlgorithmsTest, UtcFromSecondsAgreesWithGmtimeWhereItConverts) {
    // Edges worth naming: 951782400 is 29 February 2000 and 951868800 the day after, 978307199 is
    // the last second of 2000, and 4107542400 is 1 March 2100, a year without a leap day and past
    // the 32-bit range.
    std::vector<int64_t> times = {0,         -1,        1,         86399,      86400,
                                  951782400, 951868800, 978307199, 1000000000, 4107542400,
                                  INT32_MAX, INT32_MIN, -86401,    -2208988800};
    // Days and odd seconds across the whole 32-bit range.
    for (int64_t t = INT32_MIN; t < INT32_MAX; t += 86400 * 37 + 3601)
        times.push_back(t);
    int compared = 0;
    for (int64_t seconds : times) {
        std::time_t time = static_cast<std::time_t>(seconds);
        // The round trip through time_t shows whether the value survived; a narrower time_t would
        // change it and gmtime would convert another moment.
        if (int64_t(time) != seconds)
            continue; // a 32-bit time_t
        const std::tm* c = std::gmtime(&time);
        if (!c)
            continue; // the C library refuses it; nothing to compare with
        ++compared;
        EXPECT_EQ(Fields(UtcFromSeconds(seconds)), Fields(*c)) << seconds;
    }
    // Keeps the test from passing with nearly nothing compared. The loop above adds about 1,340
    // times, so the bound holds even where gmtime refuses those before 1970.
    EXPECT_GT(compared, 100);
}

TEST(TimeAlgorithmsTest, UtcFromSecondsBeforeNineteenSeventy) {
    // One second before the epoch belongs to the day before it. Division that rounds toward zero
    // would put it on day 0, so the day count has to round down.
    EXPECT_EQ(Fields(UtcFromSeconds(-1)), "69-11-31 23:59:59 w3 y364 d0");
    EXPECT_EQ(Fields(UtcFromSeconds(INT32_MIN)), "1-11-13 20:45:52 w5 y346 d0");
    // 1900 was not a leap year; 1600 was.
    EXPECT_EQ(Fields(UtcFromSeconds(-2203891200)), "0-2-1 0:0:0 w4 y59 d0");
    // The day of the year shows the leap rule: 1 March is day 59 (31 + 28) in 1900 and day 60 in
    // 1600, which had a 29 February.
    EXPECT_EQ(Fields(UtcFromSeconds(-11670912000)), "-300-2-1 0:0:0 w3 y60 d0");
}

TEST(TimeAlgorithmsTest, AscTimeTextHasTheStandardLayout) {
    std::tm t = UtcFromSeconds(1000000000);
    EXPECT_EQ(AscTimeText(t), "Sun Sep  9 01:46:40 2001\n");
    t.tm_wday = 7;
    t.tm_mon = -1;
    t.tm_mday = 123;
    t.tm_sec = -5;
    t.tm_year = INT32_MAX;
    EXPECT_EQ(AscTimeText(t), "??? ???123 01:46:-05 2147485547\n");
}

TEST(TimeAlgorithmsTest, FitsStrftimeChecksEveryRange) {
    const std::tm good = UtcFromSeconds(1000000000);
    EXPECT_TRUE(FitsStrftime(good));
    struct Change {
        int std::tm::*field;
        int value;
        bool fits;
    };
    // Both sides of the limits: years 0 to 9999 fit (-1900 and 8099 as stored), second 60 does
    // not, and tm_isdst is not checked. Day 31 passes although the date is in September, so the
    // day is not held against its month.
    const Change changes[] = {
        {&std::tm::tm_sec, 59, true},      {&std::tm::tm_sec, 60, false},
        {&std::tm::tm_min, -1, false},     {&std::tm::tm_hour, 24, false},
        {&std::tm::tm_mday, 0, false},     {&std::tm::tm_mday, 31, true},
        {&std::tm::tm_mon, 12, false},     {&std::tm::tm_year, -1900, true},
        {&std::tm::tm_year, -1901, false}, {&std::tm::tm_year, 8099, true},
        {&std::tm::tm_year, 8100, false},  {&std::tm::tm_wday, 7, false},
        {&std::tm::tm_yday, 365, true},    {&std::tm::tm_yday, 366, false},
        {&std::tm::tm_isdst, 99, true},
    };
    for (const Change& change : changes) {
        // A fresh copy for each row leaves one changed field to decide the answer.
        std::tm t = good;
        t.*change.field = change.value;
        EXPECT_EQ(FitsStrftime(t), change.fits) << change.value;
    }
}

TEST(TimeAlgorithmsTest, PortableTimeFormatKeepsOnlyWhatEveryLibraryKnows) {
    const std::tm t = UtcFromSeconds(1000000000); // the 9th
    struct Case {
        const char* format;
        const char* expected;
    };
    // A sequence outside the portable set has its percent sign doubled, so strftime prints it as
    // plain text: "%Ec" becomes "%%Ec", and a lone "%" at the end becomes "%%". "%e" is filled in
    // at once from t, which is why its row expects " 9" and not another conversion.
    const Case cases[] = {
        {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M:%S"},
        {"%a%A%b%B%c%d%H%I%j%m%M%p%S%U%w%W%x%X%y%Y%Z%%",
         "%a%A%b%B%c%d%H%I%j%m%M%p%S%U%w%W%x%X%y%Y%Z%%"},
        {"%D %F %R %T %h", "%m/%d/%y %Y-%m-%d %H:%M %H:%M:%S %b"},
        {"[%e]%n%t", "[ 9]\n\t"},
        {"%Q %Ec %Od %#d %C %G", "%%Q %%Ec %%Od %%#d %%C %%G"},
        {"100%", "100%%"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortableTimeFormat(c.format, t), c.expected) << c.format;
}

} // namespace
