/* A library for the DynamicLink scripts: one procedure per way of passing
 * arguments, each returning a 32-bit number the script can check. The PASCAL
 * procedures are STDCALL ones that declare their parameters last first, as a
 * PASCAL caller pushes them; on Linux, where the caller reverses the order,
 * the same declarations hold. */
#include <stdarg.h>
#include <string.h>

#ifdef _WIN32
#define STDCALL __stdcall
#define EXPORT
#else
#define STDCALL
#define EXPORT __attribute__((visibility("default")))
#endif

/* The digits of a, b and c in the order the script passed them. */
EXPORT int CombineCdecl(int a, int b, int c) { return a * 100 + b * 10 + c; }
EXPORT int STDCALL CombineStdcall(int a, int b, int c) { return a * 100 + b * 10 + c; }
EXPORT int STDCALL CombinePascal(int c, int b, int a) { return a * 100 + b * 10 + c; }

/* A double among the integers: x times factor, truncated. */
EXPORT int ScaleCdecl(double x, int factor) { return (int)(x * factor); }
EXPORT int STDCALL ScaleStdcall(double x, int factor) { return (int)(x * factor); }
EXPORT int STDCALL ScalePascal(int factor, double x) { return (int)(x * factor); }

/* Returns a double, which the caller of a 32-bit result never takes. */
EXPORT double Half(int x) { return x / 2.0; }

/* Upper-cases the text in place; its length. */
EXPORT int Uppercase(char* text) {
    int length = 0;
    for (; text[length]; ++length) {
        if (text[length] >= 'a' && text[length] <= 'z')
            text[length] = (char)(text[length] - 32);
    }
    return length;
}

/* Writes twice the value into *out; the value plus one. */
EXPORT int STDCALL Twice(int value, int* out) {
    *out = value * 2;
    return value + 1;
}

/* A point laid out without padding: SWORD16 x, 2 bytes the caller leaves
 * zero, SWORD32 y, FLOAT64 scale. Moves it (x + 1, y * 2, scale / 2) and
 * fills the gap; 1 when the gap came in zeroed. */
EXPORT int MovePoint(unsigned char* point) {
    short x;
    int y;
    double scale;
    int gapWasZero = point[2] == 0 && point[3] == 0;
    memcpy(&x, point, 2);
    memcpy(&y, point + 4, 4);
    memcpy(&scale, point + 8, 8);
    x = (short)(x + 1);
    y *= 2;
    scale /= 2;
    memcpy(point, &x, 2);
    memset(point + 2, 0xEE, 2);
    memcpy(point + 4, &y, 4);
    memcpy(point + 8, &scale, 8);
    return gapWasZero;
}

/* The sum of the count numbers that follow. */
EXPORT int Sum(int count, ...) {
    va_list numbers;
    int sum = 0;
    va_start(numbers, count);
    while (count-- > 0)
        sum += va_arg(numbers, int);
    va_end(numbers);
    return sum;
}

/* How many registers of the floating-point stack hold a value: none, at a
 * call, when every caller before took what it was left. */
EXPORT int FpuValuesLeft(void) {
    unsigned short environment[14];
    unsigned tags;
    int used = 0;
    int i;
    __asm__ volatile("fnstenv %0\n\tfldenv %0" : "=m"(environment));
    tags = environment[4];
    for (i = 0; i < 8; ++i)
        used += ((tags >> (2 * i)) & 3) != 3;
    return used;
}

/* Reads the 32-bit number at *word and writes 0x11223344 there. */
EXPORT int ExchangeWord(int* word) {
    int old = *word;
    *word = 0x11223344;
    return old;
}

/* Copies the text at from to to, as strcpy does; its length. */
EXPORT int CopyText(char* to, const char* from) {
    strcpy(to, from);
    return (int)strlen(to);
}
