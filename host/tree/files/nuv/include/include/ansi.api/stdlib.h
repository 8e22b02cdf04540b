/* stdlib.h of the ANSI C API. div and its kin are computed here: no
   structure passes by value to or from the C library. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <stdlib.h>
#else
#ifndef __NUV_STDLIB_H
#define __NUV_STDLIB_H
#include <_nuv_types.h>

/* Filled only by the inline div below, so the order of the members need not match the C library's
   own structure. */
typedef struct {
    int quot, rem;
} div_t;
typedef struct {
    long quot, rem;
} ldiv_t;
typedef struct {
    long long quot, rem;
} lldiv_t;

#define EXIT_FAILURE 1
#define EXIT_SUCCESS 0
/* Equal to the largest int, so adding 1 to it or to a result of rand can overflow. */
#define RAND_MAX 2147483647
extern size_t __ctype_get_mb_cur_max(void);
/* A call, since the value depends on the current locale; it therefore cannot size a static array. */
#define MB_CUR_MAX (__ctype_get_mb_cur_max())

double atof(const char *);
int atoi(const char *);
long atol(const char *);
long long atoll(const char *);
double strtod(const char *restrict, char **restrict);
float strtof(const char *restrict, char **restrict);
long strtol(const char *restrict, char **restrict, int);
long long strtoll(const char *restrict, char **restrict, int);
unsigned long strtoul(const char *restrict, char **restrict, int);
unsigned long long strtoull(const char *restrict, char **restrict, int);
int rand(void);
void srand(unsigned);
void *calloc(size_t, size_t);
void free(void *);
void *malloc(size_t);
void *realloc(void *, size_t);
_Noreturn void abort(void);
int atexit(void (*)(void));
_Noreturn void exit(int);
_Noreturn void _Exit(int);
char *getenv(const char *);
int system(const char *);
/* The array must already be in ascending order under the same comparison, as qsort leaves it; the
   result is null when nothing matches. */
void *bsearch(const void *, const void *, size_t, size_t, int (*)(const void *, const void *));
void qsort(void *, size_t, size_t, int (*)(const void *, const void *));
/* The most negative value has no positive counterpart in its type, so passing it to any of these
   three is undefined. */
int abs(int);
long labs(long);
long long llabs(long long);
int mblen(const char *, size_t);
int mbtowc(wchar_t *restrict, const char *restrict, size_t);
int wctomb(char *, wchar_t);
size_t mbstowcs(wchar_t *restrict, const char *restrict, size_t);
size_t wcstombs(char *restrict, const wchar_t *restrict, size_t);

/* Truncates toward zero, so quot * __d + rem is __n again: -7 by 2 gives -3 and -1. A zero divisor
   is undefined. Being static, it leaves each unit its own copy and no external symbol to clash
   with the library's. */
static inline div_t div(int __n, int __d) {
    div_t __r = {__n / __d, __n % __d};
    return __r;
}
static inline ldiv_t ldiv(long __n, long __d) {
    ldiv_t __r = {__n / __d, __n % __d};
    return __r;
}
static inline lldiv_t lldiv(long long __n, long long __d) {
    lldiv_t __r = {__n / __d, __n % __d};
    return __r;
}
#endif
#endif
