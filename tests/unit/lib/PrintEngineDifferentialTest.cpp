// The output engine against the C library: every generated format (flags,
// widths, precisions, "*", every conversion) with every value of a kind the
// conversion takes must print exactly what snprintf prints for that format
// with the native argument (int32_t, uint32_t, double, int, const char*).
#include "lib/FormatJob.h"
#include "lib/PrintEngine.h"
#include "support/FormatTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// snprintf into a string of any length.
template <typename... Args> std::string CFormat(const std::string& format, Args... args) {
    // With no buffer and size 0 snprintf only measures. The arguments are passed by value, so the
    // second call can use them again.
    int length = snprintf(nullptr, 0, format.c_str(), args...);
    if (length < 0)
        return "<refused>";
    // One extra byte takes the terminator: "%5d" with 42 measures 5 and needs 6. Cutting back by
    // length, not at the first zero byte, keeps the zero character that %c prints for the value 0.
    std::string text(length + 1, '\0');
    snprintf(text.data(), text.size(), format.c_str(), args...);
    text.resize(length);
    return text;
}

// What snprintf prints for `format` (one conversion, its "*" values first)
// with the value as the conversion's native type.
std::string Expected(const std::string& format, const std::vector<int32_t>& stars, Value* value) {
    // The conversion is read from the last character, so a format passed here must end with it and
    // carry no text behind it.
    char conversion = format.back();
    // Generic because each case below passes another native type, and a variadic call must get
    // exactly the type its conversion reads. It serves no star, one star (width or precision), or
    // two in the order width, precision.
    auto with = [&](auto native) {
        if (stars.empty())
            return CFormat(format, native);
        if (stars.size() == 1)
            return CFormat(format, stars[0], native);
        return CFormat(format, stars[0], stars[1], native);
    };
    switch (conversion) {
    case 'd':
    case 'i': return with(ScalarAsInteger(value));
    case 'o':
    case 'u':
    case 'x':
    // Reads the same 32 bits as unsigned, so -1 prints as ffffffff under %x.
    case 'X': return with(static_cast<uint32_t>(ScalarAsInteger(value)));
    // Only the low byte counts: 321 is 0x141, which leaves 0x41 and prints A.
    case 'c': return with(static_cast<int>(ScalarAsInteger(value) & 0xFF));
    case 's': return with(static_cast<const char*>(ElementAddress(value, 0)));
    default: return with(ScalarAsFloat(value));
    }
}

// Says whether the flag sweep may pair a flag with a conversion. '#' passes for o, x, X and the
// floating conversions, '0' for every number, '+' and space only where a sign is printed; '-'
// passes everywhere.
bool Takes(char conversion, char flag) {
    // Combinations whose result C leaves undefined are not generated.
    bool numeric = conversion != 'c' && conversion != 's';
    bool integer = conversion == 'd' || conversion == 'i' || conversion == 'o' ||
                   conversion == 'u' || conversion == 'x' || conversion == 'X';
    switch (flag) {
    case '#': return numeric && conversion != 'd' && conversion != 'i' && conversion != 'u';
    case '0': return numeric;
    case '+':
    case ' ': return numeric && (!integer || conversion == 'd' || conversion == 'i');
    default: return true;
    }
}

// Holds the values and the comparison that the tests share. gtest builds a new fixture object for
// each test, so the counters start at zero every time.
class PrintDifferentialTest : public FormatTest {
protected:
    // Every numeric conversion gets all of these, so floats also go through %d and integers
    // through %f. The set includes both int32_t limits, negative zero and both infinities.
    // Expected gets its number from ScalarAsInteger or ScalarAsFloat, so what a float such as
    // 1e300 becomes under %d is their decision.
    std::vector<Value*> Numbers() {
        return {Byte(0),          Byte(65),         Byte(255),         Whole(0),
                Whole(1),         Whole(-1),        Whole(42),         Whole(-42),
                Whole(INT32_MAX), Whole(INT32_MIN), Whole(123456789),  Whole(-987654),
                Float(0.0),       Float(-0.0),      Float(2.9),        Float(-2.9),
                Float(0.5),       Float(2.5),       Float(3.14159265), Float(1e-5),
                Float(-1.25e-7),  Float(1e10),      Float(6.02e23),    Float(-1e300),
                Float(1e300),     Float(321.75),    Float(HUGE_VAL),   Float(-HUGE_VAL)};
    }
    std::vector<Value*> Strings() {
        Value* word = Str("position");
        // Covers an empty string, one longer than every width and precision used, bytes above
        // 0x7F, and an element of another string instead of a string of its own.
        return {Str(""),
                Str("a"),
                Str("hello"),
                Str("Hello, World"),
                Str(std::string(300, 'x')),
                Str("\xe9t\xe9"),
                Keep(ElementOf(word, 3, false))};
    }

    // Runs one format over values, counting and showing the first failures.
    void Check(const std::string& format, const std::vector<int32_t>& stars,
               const std::vector<Value*>& values) {
        for (Value* value : values) {
            std::vector<Value*> arguments;
            // Star values come before the value because the format consumes its arguments from
            // left to right.
            for (int32_t star : stars)
                arguments.push_back(Whole(star));
            arguments.push_back(value);
            ValueArguments source(arguments, "printf", 1);
            FormatJob job(format.c_str(), &source);
            // This text stays if the walk fails, so a failed walk shows up as a mismatch.
            std::string got = "error";
            if (WalkOutputFormat(cx, &job)) {
                got.clear();
                FormatWalkedJob(job, &got);
            }
            std::string want = Expected(format, stars, value);
            // The whole engine too, which takes formats without "*" in one
            // pass.
            std::string whole = Print(format, arguments);
            ++cases_;
            // Three things must hold: the two-step result and the single call both equal
            // snprintf's text, and the walk hands the format back unchanged, stars included.
            if (got != want || whole != want || job.rewritten != format) {
                // Only the first 20 mismatches are shown, but counting goes on, so the closing
                // check of each test can report the full number.
                if (++failures_ <= 20)
                    ADD_FAILURE() << "format \"" << format << "\" value " << Describe(value)
                                  << ": got \"" << got << "\", in one call \"" << whole
                                  << "\", snprintf \"" << want << "\", rewritten \""
                                  << job.rewritten << "\" " << host.output;
            }
        }
    }

    int cases_ = 0;
    int failures_ = 0;
};

TEST_F(PrintDifferentialTest, EveryConversionWithFlagsWidthsAndPrecisions) {
    const char* flagSets[] = {"",   "-",  "+",  " ",  "#",  "0",    "-+",
                              "+ ", "-#", "+0", " 0", "#0", "-+ #", "--"};
    const char* widths[] = {"", "1", "7", "30"};
    const char* precisions[] = {"", ".", ".0", ".2", ".9", ".40"};
    std::vector<Value*> numbers = Numbers();
    std::vector<Value*> strings = Strings();
    for (char conversion : std::string("diouxXceEfgGs")) {
        for (const char* flags : flagSets) {
            bool allowed = true;
            // One unsuitable flag drops the whole set: "-+" is skipped for x although '-' alone
            // would pass.
            for (const char* f = flags; *f; ++f)
                allowed = allowed && Takes(conversion, *f);
            if (!allowed)
                continue;
            // "0" is written as the first width digit.
            std::string zero = std::string(flags).find('0') != std::string::npos ? "0" : "";
            std::string others;
            for (const char* f = flags; *f; ++f)
                if (*f != '0')
                    others += *f;
            for (const char* width : widths) {
                for (const char* precision : precisions) {
                    // C leaves a precision on %c undefined.
                    if (conversion == 'c' && *precision)
                        continue;
                    // For example, flags "+0", width "7", precision ".2" and d give "%+07.2d".
                    std::string format = "%" + others + zero + width + precision + conversion;
                    Check(format, {}, conversion == 's' ? strings : numbers);
                }
            }
        }
    }
    EXPECT_EQ(failures_, 0) << "of " << cases_ << " cases";
    // Guards against a sweep that passes because it generated too little, for instance after a
    // change to Takes. The present tables give 78120 cases.
    EXPECT_GT(cases_, 20000);
}

TEST_F(PrintDifferentialTest, StarWidthsAndPrecisions) {
    std::vector<Value*> numbers = Numbers();
    std::vector<Value*> strings = Strings();
    // A negative star width means left-justified, so -6 pads to 6 on the right; a negative star
    // precision counts as none given.
    const int32_t starValues[] = {0, 3, -6, 15};
    for (char conversion : std::string("dixXcefgGs")) {
        const std::vector<Value*>& values = conversion == 's' ? strings : numbers;
        for (int32_t width : starValues) {
            Check(std::string("%*") + conversion, {width}, values);
            Check(std::string("%-*") + conversion, {width}, values);
            if (conversion == 'c')
                continue;
            // Subtracting one turns the star values into the precisions -1, 2, -7 and 14, so both
            // the omitted and the ordinary kind occur.
            Check(std::string("%.*") + conversion, {width - 1}, values);
            // Halving gives the pairs 0 and 0, 3 and 1, -6 and -3, 15 and 7.
            Check(std::string("%*.*") + conversion, {width, width / 2}, values);
            Check(std::string("%+8.*") + conversion, {width}, values);
        }
    }
    EXPECT_EQ(failures_, 0) << "of " << cases_ << " cases";
}

// Formats of bare conversions are formatted in one pass without the C
// library; whole calls must still print what the two-step walk and snprintf
// print, around literal text and percent signs.
TEST_F(PrintDifferentialTest, BareConversionsInOnePassAgreeWithBothSteps) {
    std::vector<Value*> numbers = Numbers();
    std::vector<Value*> strings = Strings();
    // The underscore stands for the conversion letter, filled in below.
    const char* shapes[] = {"%_", "<%_>", "%_,%_", "a%%%_%%b", "%_%_%_"};
    for (char conversion : std::string("diouxXcs")) {
        const std::vector<Value*>& values = conversion == 's' ? strings : numbers;
        for (const char* shape : shapes) {
            std::string format = shape;
            for (char& c : format)
                if (c == '_')
                    c = conversion;
            for (Value* value : values) {
                // Three copies serve the shape with the most conversions; shorter shapes leave the
                // rest unused.
                std::vector<Value*> arguments(3, value);
                std::string got = Print(format, arguments);
                ValueArguments source(arguments, "printf", 1);
                FormatJob job(format.c_str(), &source);
                std::string walked = "error";
                if (WalkOutputFormat(cx, &job)) {
                    walked.clear();
                    FormatWalkedJob(job, &walked);
                }
                std::string want = Expected(std::string{'%', conversion}, {}, value);
                std::string shaped;
                // Builds the expected text from the shape, with snprintf's result for the bare
                // conversion in each slot. "%%" must be tested first, or its first sign would be
                // taken for a slot. With d and 42, "a%%%_%%b" becomes "a%42%b".
                for (const char* p = shape; *p; ++p) {
                    if (p[0] == '%' && p[1] == '%') {
                        shaped += '%';
                        ++p;
                    } else if (p[0] == '%') {
                        shaped += want;
                        ++p;
                    } else {
                        shaped += *p;
                    }
                }
                ++cases_;
                if (got != walked || got != shaped) {
                    if (++failures_ <= 20)
                        ADD_FAILURE() << "format \"" << format << "\" value " << Describe(value)
                                      << ": got \"" << got << "\", walked \"" << walked
                                      << "\", snprintf \"" << shaped << "\"";
                }
            }
        }
    }
    EXPECT_EQ(failures_, 0) << "of " << cases_ << " cases";
}

// A conversion the C library refuses (a width no int can count) drops the
// literal text before it as well, in one pass as in two steps, whatever the
// library prints for it. (2^32 + 1 is refused by some libraries and read
// as 1 by others; larger widths make some overrun their stack.)
TEST_F(PrintDifferentialTest, ARefusedConversionPrintsAsInTwoSteps) {
    Value* text = Str("mid");
    const char* formats[] = {"ab%4294967297dcd", "<%d>x%4294967297sy%%z%c", "%.4294967297f!"};
    for (const char* format : formats) {
        std::vector<Value*> arguments = {Whole(65), text, Whole(66)};
        // The format that starts with a precision takes a float as its only argument; the other
        // two start with d or literal text and share the integer and string list.
        if (format[1] == '.')
            arguments = {Float(1.5)};
        ValueArguments source(arguments, "printf", 1);
        FormatJob job(format, &source);
        // The walk has to accept the oversized number; the refusal belongs to the formatting step
        // after it.
        ASSERT_TRUE(WalkOutputFormat(cx, &job)) << format;
        std::string walked;
        FormatWalkedJob(job, &walked);
        EXPECT_EQ(Print(format, arguments), walked) << format;
    }
}

TEST_F(PrintDifferentialTest, LiteralTextAndSeveralConversionsInOneFormat) {
    struct Case {
        std::string format;
        std::vector<Value*> values;
        std::string want;
    };
    Value* text = Str("mid");
    // Expected texts are either written out or come from snprintf with native arguments. These
    // rows also need conversions of the values: -1 prints as ffffffff, 321 as A, 66.9 is cut to 66
    // and prints B, and the integer 7 goes through %g as 7.0.
    std::vector<Case> cases = {
        {"plain text", {}, "plain text"},
        {"100%% sure %%d", {}, "100% sure %d"},
        {"a%5db%-4sc%%%xd",
         {Whole(42), text, Whole(-1)},
         CFormat("a%5db%-4sc%%%xd", 42, "mid", 0xffffffffu)},
        {"[%*.*f|%c%c]",
         {Whole(9), Whole(3), Float(2.71828), Whole(321), Float(66.9)},
         CFormat("[%*.*f|%c%c]", 9, 3, 2.71828, 'A', 'B')},
        {"%s=%d;%s=%g%%",
         {text, Byte(200), text, Whole(7)},
         CFormat("%s=%d;%s=%g%%", "mid", 200, "mid", 7.0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Print(c.format, c.values), c.want) << c.format;
}

} // namespace
