/* limits.h of the ANSI C API. char is signed, as the portable target has it. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <limits.h>
#else
#ifndef __NUV_LIMITS_H
#define __NUV_LIMITS_H
#define CHAR_BIT 8
#define MB_LEN_MAX 16
#define SCHAR_MIN (-SCHAR_MAX - 1)
#define SCHAR_MAX __SCHAR_MAX__
#define UCHAR_MAX (SCHAR_MAX * 2 + 1)
#ifdef __CHAR_UNSIGNED__
#define CHAR_MIN 0
#define CHAR_MAX UCHAR_MAX
#else
#define CHAR_MIN SCHAR_MIN
#define CHAR_MAX SCHAR_MAX
#endif
#define SHRT_MIN (-SHRT_MAX - 1)
#define SHRT_MAX __SHRT_MAX__
#define USHRT_MAX (SHRT_MAX * 2 + 1)
/* Written as a subtraction because 2147483648 does not fit an int, so negating that literal would
   give a wider type. */
#define INT_MIN (-INT_MAX - 1)
#define INT_MAX __INT_MAX__
/* The U suffixes make the arithmetic unsigned: 2147483647 * 2 + 1 gives 4294967295, where int
   would overflow. */
#define UINT_MAX (INT_MAX * 2U + 1U)
#define LONG_MIN (-LONG_MAX - 1L)
#define LONG_MAX __LONG_MAX__
#define ULONG_MAX (LONG_MAX * 2UL + 1UL)
#define LLONG_MIN (-LLONG_MAX - 1LL)
#define LLONG_MAX __LONG_LONG_MAX__
#define ULLONG_MAX (LLONG_MAX * 2ULL + 1ULL)
#endif
#endif
