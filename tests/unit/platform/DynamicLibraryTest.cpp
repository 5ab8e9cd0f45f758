// Dynamic libraries: the three conventions, doubles among the words, buffer
// addresses, any number of arguments, a stack put back whatever the
// procedure removed, the floating-point stack left empty, and the error
// numbers of modules and procedures that are not there.
#include "platform/DynamicLibrary.h"

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#ifdef _WIN32
// In 32-bit Windows builds __stdcall makes the procedure itself remove its arguments from the
// stack, which the tests on stack balance depend on. Elsewhere the macro is empty and these are
// ordinary functions.
#define STDCALL __stdcall
#else
#define STDCALL
#endif

namespace {

// The digits of a, b and c in the order the caller meant them; a PASCAL
// procedure declares its parameters last first.
int CombineCdecl(int a, int b, int c) { return a * 100 + b * 10 + c; }
int STDCALL CombineStdcall(int a, int b, int c) { return a * 100 + b * 10 + c; }
int STDCALL CombinePascal(int c, int b, int a) { return a * 100 + b * 10 + c; }
// The parameters of ScaleCdecl turned round. With 7, 2.75 and 4 both give 2.75 * 4 + 7 = 18; taken
// in the wrong order the integers would give 2.75 * 7 + 4, cut to 23.
int STDCALL ScalePascal(int factor, double x, int offset) {
    return static_cast<int>(x * factor) + offset;
}
int ScaleCdecl(int offset, double x, int factor) { return static_cast<int>(x * factor) + offset; }
// Answers in two ways, through the pointer and with a negative result, so a test can check both
// the address passed and the sign of what comes back.
int Measure(const char* text, int* out) {
    *out = static_cast<int>(std::strlen(text));
    return -1;
}
// Its value does not depend on its parameters, so it can be called with fewer arguments than it
// declares and still be checked.
int STDCALL IgnoreThree(int, int, int) { return 7; }
// In 32-bit x86 code a double result comes back on the floating-point stack, where the caller has
// to take it off even when it wants no result.
double Half(int x) { return x / 2.0; }
// The first argument says how many integers follow; a count larger than what was passed would read
// past the arguments.
int Sum(int count, ...) {
    va_list numbers;
    va_start(numbers, count);
    int sum = 0;
    while (count-- > 0)
        sum += va_arg(numbers, int);
    va_end(numbers);
    return sum;
}

// Drops the signature, so the compiler no longer checks the call: the convention and the arguments
// given to CallProcedure have to be matched to the function by hand.
template <class Function> ProcedureAddress AddressOf(Function* function) {
    return reinterpret_cast<ProcedureAddress>(function);
}

// These three helpers fill the field that goes with the kind and leave the other two zero or null.
ForeignArgument Integer(int32_t number) { return {ForeignArgument::Integer, number, 0, nullptr}; }
ForeignArgument Float(double number) { return {ForeignArgument::Float, 0, number, nullptr}; }
ForeignArgument Address(void* at) { return {ForeignArgument::Address, 0, 0, at}; }

// The arguments stand in the order the caller means them, for PASCAL too; turning them round is
// left to CallProcedure. The result is signed, so a case can expect a negative number.
struct CallCase {
    const char* name;
    ProcedureAddress procedure;
    CallingConvention convention;
    std::vector<ForeignArgument> arguments;
    int32_t result;
};

class CallTest : public ::testing::TestWithParam<CallCase> {};

TEST_P(CallTest, PassesTheArgumentsInOrder) {
    const CallCase& c = GetParam();
    // The result comes back as an unsigned 32-bit word; the cast below turns it into the signed
    // number that the "negative" case expects.
    uint32_t result =
        CallProcedure(c.procedure, c.convention, c.arguments.data(), c.arguments.size());
    EXPECT_EQ(static_cast<int32_t>(result), c.result);
}

// The extra-word cases differ by which words end up nearest the procedure. STDCALL pushes the last
// argument first, so 1, 2, 3 lie on top and give 123. PASCAL pushes in written order, so 5, 4, 3
// lie on top as c, b, a and give 345.
INSTANTIATE_TEST_SUITE_P(
    DynamicLibraryTest, CallTest,
    ::testing::Values(CallCase{"cdecl",
                               AddressOf(CombineCdecl),
                               CallingConvention::Cdecl,
                               {Integer(1), Integer(2), Integer(3)},
                               123},
                      CallCase{"stdcall",
                               AddressOf(CombineStdcall),
                               CallingConvention::Stdcall,
                               {Integer(1), Integer(2), Integer(3)},
                               123},
                      CallCase{"pascal",
                               AddressOf(CombinePascal),
                               CallingConvention::Pascal,
                               {Integer(1), Integer(2), Integer(3)},
                               123},
                      CallCase{"cdecl double",
                               AddressOf(ScaleCdecl),
                               CallingConvention::Cdecl,
                               {Integer(7), Float(2.75), Integer(4)},
                               18},
                      // The double keeps its halves in memory order when the order of the
                      // arguments is turned round.
                      CallCase{"pascal double",
                               AddressOf(ScalePascal),
                               CallingConvention::Pascal,
                               {Integer(7), Float(2.75), Integer(4)},
                               18},
                      CallCase{"negative",
                               AddressOf(CombineCdecl),
                               CallingConvention::Cdecl,
                               {Integer(-1), Integer(0), Integer(0)},
                               -100},
                      // More words than the procedures take: a STDCALL or PASCAL one
                      // removes too few, and the stack is put back all the same.
                      CallCase{"stdcall extra words",
                               AddressOf(CombineStdcall),
                               CallingConvention::Stdcall,
                               {Integer(1), Integer(2), Integer(3), Integer(4), Integer(5)},
                               123},
                      CallCase{"pascal extra words",
                               AddressOf(CombinePascal),
                               CallingConvention::Pascal,
                               {Integer(1), Integer(2), Integer(3), Integer(4), Integer(5)},
                               345}),
    NamedBy<&CallCase::name>());

TEST(DynamicLibraryTest, PassesBuffersByAddress) {
    char text[] = "hello";
    int length = 0;
    ForeignArgument arguments[] = {Address(text), Address(&length)};
    EXPECT_EQ(static_cast<int32_t>(
                  CallProcedure(AddressOf(Measure), CallingConvention::Cdecl, arguments, 2)),
              -1);
    EXPECT_EQ(length, 5);
}

TEST(DynamicLibraryTest, TakesAnyNumberOfArguments) {
    // The count comes first and the numbers 1 to 2000 after it, 2001 arguments in all. Their sum
    // is 2,001,000, so a lost, repeated or altered word would normally show.
    std::vector<ForeignArgument> arguments{Integer(2000)};
    for (int i = 1; i <= 2000; ++i)
        arguments.push_back(Integer(i));
    EXPECT_EQ(
        CallProcedure(AddressOf(Sum), CallingConvention::Cdecl, arguments.data(), arguments.size()),
        2000u * 2001 / 2);
}

TEST(DynamicLibraryTest, PutsTheStackBackWhenTheProcedureRemovesTooMany) {
    // A STDCALL procedure of three arguments given none removes three words
    // that were never pushed.
    volatile int canary = 0x5A5A;
    // The procedure takes off three words whatever it was given, so where it cleans the stack
    // itself it removes 3, 2 and then 1 word too many.
    for (size_t count : {0, 1, 2}) {
        std::vector<ForeignArgument> arguments(count, Integer(9));
        EXPECT_EQ(CallProcedure(AddressOf(IgnoreThree), CallingConvention::Stdcall,
                                arguments.data(), count),
                  7u);
    }
    // Being volatile, the canary is read again from memory here, so damage to this frame would be
    // seen and not hidden by a remembered constant.
    EXPECT_EQ(canary, 0x5A5A);
}

#if defined(__i386__) || defined(__x86_64__)
// Counts the x87 registers in use. The stored environment is 28 bytes, with the tag word as its
// fifth 16-bit unit: two bits for each of eight registers, 3 meaning empty. A tag word of 0xFFFF
// gives 0, and 0x3FFF gives 1.
int FpuValuesLeft() {
    unsigned short environment[14];
    // Storing the environment also masks the floating-point exceptions, so it is loaded back at
    // once to leave the control word as it was.
    asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
    int used = 0;
    for (int i = 0; i < 8; ++i)
        used += ((environment[4] >> (2 * i)) & 3) != 3;
    return used;
}

TEST(DynamicLibraryTest, LeavesNoDoubleOnTheFloatingPointStack) {
    // Ten rounds are more than the eight registers hold, so one double left behind by each call
    // would overflow the stack.
    for (int i = 0; i < 10; ++i) {
        ForeignArgument argument = Integer(i);
        CallProcedure(AddressOf(Half), CallingConvention::Cdecl, &argument, 1);
    }
    EXPECT_EQ(FpuValuesLeft(), 0);
    // Volatile makes the multiplication happen at run time, after the calls. On a full x87 stack a
    // load gives NaN, and the comparison would fail.
    volatile double x = 1.5;
    EXPECT_EQ(x * 2.0, 3.0);
}
#endif

#ifdef _WIN32
// Each platform names a system module and a procedure in it that takes one string address and
// returns its length, so the test below can stay the same for both.
constexpr const char* SystemModule = "kernel32.dll";
constexpr const char* LengthProcedure = "lstrlenA";
#else
constexpr const char* SystemModule = "libc.so.6";
constexpr const char* LengthProcedure = "strlen";
#endif

TEST(DynamicLibraryTest, FindsProceduresAndTellsWhatIsMissing) {
    uint32_t error = 0;
    EXPECT_EQ(LoadDynamicLibrary("no_such_module_here", &error), nullptr);
    EXPECT_EQ(error, ModuleNotFoundError);
    // Not the program itself, as dlopen would have it.
    error = 0;
    EXPECT_EQ(LoadDynamicLibrary("", &error), nullptr);
    // Error was set to 0 before the call, so a nonzero value must come from this failure and not
    // from the one before.
    EXPECT_NE(error, 0u);

    error = 0;
    LibraryHandle library = LoadDynamicLibrary(SystemModule, &error);
    ASSERT_NE(library, nullptr);
    ProcedureAddress length = FindProcedure(library, LengthProcedure, &error);
    ASSERT_NE(length, nullptr);
    char text[] = "four";
    ForeignArgument argument = Address(text);
    // A real procedure called through the looked-up address: "four" has four characters. It takes
    // a single argument, so the order of pushing makes no difference.
    EXPECT_EQ(CallProcedure(length, CallingConvention::Stdcall, &argument, 1), 4u);

    EXPECT_EQ(FindProcedure(library, "NoSuchProcedure", &error), nullptr);
    EXPECT_EQ(error, ProcedureNotFoundError);
    error = 0;
    // Ordinals on Windows have 16 bits, and 0x10000 is the first number beyond them.
    // GetProcAddress would take such a value for the address of a name, so it has to be refused as
    // not found.
    EXPECT_EQ(FindProcedureByOrdinal(library, 0x10000, &error), nullptr);
    EXPECT_EQ(error, ProcedureNotFoundError);
    // Comes last because the addresses found in a library are good only while it stays loaded.
    FreeDynamicLibrary(library);
}

} // namespace
