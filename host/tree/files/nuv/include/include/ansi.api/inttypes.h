/* inttypes.h of the ANSI C API: the formats of stdint.h's types, and the
   C library's conversions of the widest ones. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <inttypes.h>
#else
#ifndef __NUV_INTTYPES_H
#define __NUV_INTTYPES_H
#include <stdint.h>
#include <_nuv_types.h>
/* The result of imaxdiv. Its members are long because intmax_t takes the l formats here, as
   PRIdMAX shows. */
typedef struct {
    long quot, rem;
} imaxdiv_t;
/* The 8, 16 and 32 bit formats need no length modifier: a variadic argument narrower than int is
   promoted, so an int8_t of -5 reaches printf as the int -5. */
#define PRId8 "d"
#define PRId16 "d"
#define PRId32 "d"
/* The 64 bit types are long here, hence l and not ll. */
#define PRId64 "ld"
#define PRIi8 "i"
#define PRIi16 "i"
#define PRIi32 "i"
#define PRIi64 "li"
#define PRIo8 "o"
#define PRIo16 "o"
#define PRIo32 "o"
#define PRIo64 "lo"
#define PRIu8 "u"
#define PRIu16 "u"
#define PRIu32 "u"
#define PRIu64 "lu"
#define PRIx8 "x"
#define PRIx16 "x"
#define PRIx32 "x"
#define PRIx64 "lx"
#define PRIX8 "X"
#define PRIX16 "X"
#define PRIX32 "X"
#define PRIX64 "lX"
#define PRIdLEAST8 "d"
#define PRIdLEAST16 "d"
#define PRIdLEAST32 "d"
#define PRIdLEAST64 "ld"
#define PRIuLEAST8 "u"
#define PRIuLEAST16 "u"
#define PRIuLEAST32 "u"
#define PRIuLEAST64 "lu"
#define PRIxLEAST8 "x"
#define PRIxLEAST16 "x"
#define PRIxLEAST32 "x"
#define PRIxLEAST64 "lx"
#define PRIdFAST8 "d"
/* Of the fast types only the 8 bit one prints as an int; the 16 and 32 bit ones are as wide as
   long. These must change together with the typedefs in stdint.h. */
#define PRIdFAST16 "ld"
#define PRIdFAST32 "ld"
#define PRIdFAST64 "ld"
#define PRIuFAST8 "u"
#define PRIuFAST16 "lu"
#define PRIuFAST32 "lu"
#define PRIuFAST64 "lu"
#define PRIxFAST8 "x"
#define PRIxFAST16 "lx"
#define PRIxFAST32 "lx"
#define PRIxFAST64 "lx"
#define PRIdMAX "ld"
#define PRIiMAX "li"
#define PRIoMAX "lo"
#define PRIuMAX "lu"
#define PRIxMAX "lx"
#define PRIXMAX "lX"
#define PRIdPTR "ld"
#define PRIiPTR "li"
#define PRIoPTR "lo"
#define PRIuPTR "lu"
#define PRIxPTR "lx"
#define PRIXPTR "lX"
/* Scanning stores through a pointer, where nothing is promoted, so the exact width matters: a
   plain d aimed at an int8_t would write a whole int over its neighbours. */
#define SCNd8 "hhd"
#define SCNd16 "hd"
#define SCNd32 "d"
#define SCNd64 "ld"
#define SCNi8 "hhi"
#define SCNi16 "hi"
#define SCNi32 "i"
#define SCNi64 "li"
#define SCNu8 "hhu"
#define SCNu16 "hu"
#define SCNu32 "u"
#define SCNu64 "lu"
#define SCNx8 "hhx"
#define SCNx16 "hx"
#define SCNx32 "x"
#define SCNx64 "lx"
#define SCNdMAX "ld"
#define SCNiMAX "li"
#define SCNuMAX "lu"
#define SCNxMAX "lx"
#define SCNdPTR "ld"
#define SCNuPTR "lu"
#define SCNxPTR "lx"
intmax_t imaxabs(intmax_t);
intmax_t strtoimax(const char *restrict, char **restrict, int);
uintmax_t strtoumax(const char *restrict, char **restrict, int);
/* Division truncates toward zero, so -7 by 2 gives quot -3 and rem -1. A zero divisor is
   undefined, as is the most negative value by -1. */
static inline imaxdiv_t imaxdiv(intmax_t __n, intmax_t __d) {
    imaxdiv_t __r = {__n / __d, __n % __d};
    return __r;
}
#endif
#endif
