/* math.h of the ANSI C API: the double functions of C90 and the float
   ones and classification macros of C99. The long double functions are not
   portable (the type's format differs between the targets), nor are
   FP_ILOGB0 and FP_ILOGBNAN (their values do). */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <math.h>
#else
#ifndef __NUV_MATH_H
#define __NUV_MATH_H
/* The builtins are constant expressions, so these can also initialise static objects. */
#define HUGE_VAL (__builtin_huge_val())
#define HUGE_VALF (__builtin_huge_valf())
#define INFINITY (__builtin_inff())
#define NAN (__builtin_nanf(""))
#define FP_NAN 0
#define FP_INFINITE 1
#define FP_ZERO 2
#define FP_SUBNORMAL 3
#define FP_NORMAL 4
/* Both bits are set in math_errhandling, which is therefore 3: errors are reported through errno
   and through the floating-point exceptions. */
#define MATH_ERRNO 1
#define MATH_ERREXCEPT 2
#define math_errhandling (MATH_ERRNO | MATH_ERREXCEPT)
typedef float float_t;
typedef double double_t;
/* The builtin picks one of its first five arguments by position, in the order NaN, infinite,
   normal, subnormal, zero. That is not the numeric order of the FP_ values, so the arguments must
   not be sorted: for 0.0 the fifth is chosen, giving 2. */
#define fpclassify(x) __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, x)
#define isfinite(x) __builtin_isfinite(x)
/* Gives 1 for positive and -1 for negative infinity, so test the result against zero, not against
   1. */
#define isinf(x) __builtin_isinf_sign(x)
#define isnan(x) __builtin_isnan(x)
#define isnormal(x) __builtin_isnormal(x)
#define signbit(x) __builtin_signbit(x)
/* Unlike the plain operators, these comparisons raise no invalid exception when an operand is a
   quiet NaN; they just give 0, and isunordered gives 1. */
#define isgreater(x, y) __builtin_isgreater(x, y)
#define isgreaterequal(x, y) __builtin_isgreaterequal(x, y)
#define isless(x, y) __builtin_isless(x, y)
#define islessequal(x, y) __builtin_islessequal(x, y)
#define islessgreater(x, y) __builtin_islessgreater(x, y)
#define isunordered(x, y) __builtin_isunordered(x, y)

/* Each use declares a double function and its float twin: acos yields acos(double) and
   acosf(float). The expansion carries its own semicolons, so the uses have none. */
#define __NUV_MATH1(name) double name(double); float name##f(float);
#define __NUV_MATH2(name) double name(double, double); float name##f(float, float);
__NUV_MATH1(acos) __NUV_MATH1(asin) __NUV_MATH1(atan) __NUV_MATH2(atan2) __NUV_MATH1(cos) __NUV_MATH1(sin)
__NUV_MATH1(tan) __NUV_MATH1(cosh) __NUV_MATH1(sinh) __NUV_MATH1(tanh) __NUV_MATH1(acosh) __NUV_MATH1(asinh)
__NUV_MATH1(atanh) __NUV_MATH1(exp) __NUV_MATH1(exp2) __NUV_MATH1(expm1) __NUV_MATH1(log) __NUV_MATH1(log10)
__NUV_MATH1(log1p) __NUV_MATH1(log2) __NUV_MATH1(logb) __NUV_MATH1(cbrt) __NUV_MATH1(fabs) __NUV_MATH2(hypot)
__NUV_MATH2(pow) __NUV_MATH1(sqrt) __NUV_MATH1(erf) __NUV_MATH1(erfc) __NUV_MATH1(lgamma) __NUV_MATH1(tgamma)
__NUV_MATH1(ceil) __NUV_MATH1(floor) __NUV_MATH1(nearbyint) __NUV_MATH1(rint) __NUV_MATH1(round)
__NUV_MATH1(trunc) __NUV_MATH2(fmod) __NUV_MATH2(remainder) __NUV_MATH2(copysign) __NUV_MATH2(nextafter)
__NUV_MATH2(fdim) __NUV_MATH2(fmax) __NUV_MATH2(fmin)
#undef __NUV_MATH1
#undef __NUV_MATH2
double frexp(double, int *);
float frexpf(float, int *);
double ldexp(double, int);
float ldexpf(float, int);
/* The whole part goes through the pointer and the fraction is returned, both with the argument's
   sign: -3.25 gives -3.0 and -0.25. */
double modf(double, double *);
float modff(float, float *);
double scalbn(double, int);
float scalbnf(float, int);
double remquo(double, double, int *);
float remquof(float, float, int *);
/* lrint follows the current rounding mode, while lround takes halves away from zero: 2.5 gives 2
   in the default mode and 3 from lround. */
long lrint(double);
long lround(double);
long long llrint(double);
long long llround(double);
double fma(double, double, double);
float fmaf(float, float, float);
double nan(const char *);
float nanf(const char *);
#endif
#endif
