// The mathematics group: the functions of math on script numbers.
//
// Each builtin calls the C library and then settles the two things in which
// the C libraries of the platforms disagree, so that a script sees the same
// on each: a result that is not a number is always the one positive quiet
// NaN (printed "nan"; a negative one prints "-nan" on some and "-nan(ind)"
// on others), and errno is set by one rule instead of each library's own
// (EDOM when numbers give a result that is not a number, ERANGE when finite
// numbers give an infinite result, otherwise untouched).
#include "core/eval/Value.h"
#include "lib/GroupTables.h"

#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

using Unary = double (*)(double);
using Binary = double (*)(double, double);

// The library's result with NaN and errno settled by the rule above.
// `savedErrno` is errno from before the library call, which may have
// changed it.
double Settle(double result, std::initializer_list<double> inputs, int savedErrno) {
    errno = savedErrno;
    bool anyNan = false;
    bool allFinite = true;
    for (double input : inputs) {
        anyNan = anyNan || std::isnan(input);
        allFinite = allFinite && std::isfinite(input);
    }
    if (std::isnan(result)) {
        if (!anyNan)
            errno = EDOM;
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (std::isinf(result) && allFinite)
        errno = ERANGE;
    return result;
}

bool NumberArg(InterpContext* cx, uint32_t index, double* number) {
    Value* value = CheckedArg(cx, index, ArgCheck::Numeric);
    if (value)
        *number = ScalarAsFloat(value);
    return value != nullptr;
}

int CallUnary(InterpContext* cx, Unary function) {
    double x;
    if (NumberArg(cx, 0, &x)) {
        int saved = errno;
        ReturnFloat(cx, Settle(function(x), {x}, saved));
    }
    return 0;
}

int CallBinary(InterpContext* cx, Binary function) {
    double x, y;
    if (NumberArg(cx, 0, &x) && NumberArg(cx, 1, &y)) {
        int saved = errno;
        ReturnFloat(cx, Settle(function(x, y), {x, y}, saved));
    }
    return 0;
}

// The second argument of frexp and modf receives a number: it keeps its own
// type when it is a number already, otherwise it becomes `type`. Raises what
// retyping raises (1610 for an element of an array of arrays).
Value* ReceiverArg(InterpContext* cx, uint32_t index, uint8_t type) {
    Value* value = Arg(cx, index);
    if (!value || (!IsNumericScalar(value) && !Retype(value, cx, type, 0)))
        return nullptr;
    return value;
}

// C99 gives 1 for pow(x, 0) and pow(1, y) whatever x and y are, NaN
// included; not every C library does.
double Pow(double x, double y) {
    if (y == 0 || x == 1)
        return 1;
    return std::pow(x, y);
}

} // namespace

int BuiltinAcos(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::acos(x); });
}
int BuiltinAsin(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::asin(x); });
}
int BuiltinAtan(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::atan(x); });
}
int BuiltinCos(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::cos(x); });
}
int BuiltinSin(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::sin(x); });
}
int BuiltinTan(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::tan(x); });
}
int BuiltinCosh(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::cosh(x); });
}
int BuiltinSinh(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::sinh(x); });
}
int BuiltinTanh(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::tanh(x); });
}
int BuiltinExp(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::exp(x); });
}
int BuiltinLog(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::log(x); });
}
int BuiltinLog10(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::log10(x); });
}
int BuiltinSqrt(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::sqrt(x); });
}
int BuiltinCeil(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::ceil(x); });
}
int BuiltinFabs(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::fabs(x); });
}
int BuiltinFloor(InterpContext* cx) {
    return CallUnary(cx, [](double x) { return std::floor(x); });
}

int BuiltinAtan2(InterpContext* cx) {
    return CallBinary(cx, [](double y, double x) { return std::atan2(y, x); });
}
int BuiltinPow(InterpContext* cx) { return CallBinary(cx, Pow); }
int BuiltinFmod(InterpContext* cx) {
    return CallBinary(cx, [](double x, double y) { return std::fmod(x, y); });
}

// ldexp(x, n): n is read as an integer.
int BuiltinLdexp(InterpContext* cx) {
    double x;
    Value* n = NumberArg(cx, 0, &x) ? CheckedArg(cx, 1, ArgCheck::Numeric) : nullptr;
    if (n) {
        int saved = errno;
        ReturnFloat(cx, Settle(std::ldexp(x, ScalarAsInteger(n)), {x}, saved));
    }
    return 0;
}

// frexp(x, exponent): the mantissa; the variable receives the exponent.
int BuiltinFrexp(InterpContext* cx) {
    double x;
    Value* receiver = NumberArg(cx, 0, &x) ? ReceiverArg(cx, 1, TypeInteger) : nullptr;
    if (!receiver)
        return 0;
    int exponent = 0;
    double mantissa = std::frexp(x, &exponent);
    if (!std::isfinite(x))
        exponent = 0; // left unspecified by C; the libraries differ
    int32_t whole = exponent;
    WriteScalar(receiver, &whole, TypeInteger);
    ReturnFloat(cx, std::isnan(mantissa) ? std::numeric_limits<double>::quiet_NaN() : mantissa);
    return 0;
}

// modf(x, integral): the fractional part; the variable receives the
// integral part.
int BuiltinModf(InterpContext* cx) {
    double x;
    Value* receiver = NumberArg(cx, 0, &x) ? ReceiverArg(cx, 1, TypeFloat) : nullptr;
    if (!receiver)
        return 0;
    double integral = 0;
    double fraction = std::modf(x, &integral);
    if (std::isnan(x))
        integral = fraction = std::numeric_limits<double>::quiet_NaN();
    else if (std::isinf(x))
        integral = x, fraction = std::copysign(0.0, x);
    WriteScalar(receiver, &integral, TypeFloat);
    ReturnFloat(cx, fraction);
    return 0;
}

extern const BuiltinEntry MathBuiltins[] = {
    {"acos", BuiltinAcos, 1, 1},   {"asin", BuiltinAsin, 1, 1}, {"atan", BuiltinAtan, 1, 1},
    {"atan2", BuiltinAtan2, 2, 2}, {"cos", BuiltinCos, 1, 1},   {"sin", BuiltinSin, 1, 1},
    {"tan", BuiltinTan, 1, 1},     {"cosh", BuiltinCosh, 1, 1}, {"sinh", BuiltinSinh, 1, 1},
    {"tanh", BuiltinTanh, 1, 1},   {"exp", BuiltinExp, 1, 1},   {"frexp", BuiltinFrexp, 2, 2},
    {"ldexp", BuiltinLdexp, 2, 2}, {"log", BuiltinLog, 1, 1},   {"log10", BuiltinLog10, 1, 1},
    {"modf", BuiltinModf, 2, 2},   {"pow", BuiltinPow, 2, 2},   {"sqrt", BuiltinSqrt, 1, 1},
    {"ceil", BuiltinCeil, 1, 1},   {"fabs", BuiltinFabs, 1, 1}, {"floor", BuiltinFloor, 1, 1},
    {"fmod", BuiltinFmod, 2, 2},   {nullptr, nullptr, 0, 0},
};
