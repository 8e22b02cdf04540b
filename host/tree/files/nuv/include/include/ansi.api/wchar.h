/* wchar.h of the ANSI C API. wchar_t is a signed 32-bit type on every
   target, as the portable target has it (a target whose own is unsigned
   passes the same bits); mbstate_t is the C library's, alike on every
   target. The functions that take a va_list go through the target's
   bindings, and the wscanf family takes the C library's ISO C names. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <wchar.h>
#else
#ifndef __NUV_WCHAR_H
#define __NUV_WCHAR_H
#include <_nuv_types.h>
#include <stdarg.h>
#include <stdio.h>

/* Holds the progress of a conversion that stopped inside a multibyte character. An object set to
   all zeros is in the initial state; after that the same object has to go to each call that
   continues the same text. */
typedef struct {
    int __count;
    union {
        unsigned int __wch;
        char __wchb[4];
    } __value;
} mbstate_t;
/* Declared at file scope so that the pointer in wcsftime's prototype means the same type as the
   full struct elsewhere. A struct first named inside a prototype would be local to that prototype. */
struct tm;

/* Written as a subtraction because 2147483648 does not fit a signed 32-bit type: -2147483647 - 1
   reaches the lowest value without overflow. */
#define WCHAR_MIN (-__WCHAR_MAX__ - 1)
#define WCHAR_MAX __WCHAR_MAX__
/* Unsigned with all 32 bits set. The reading functions return it at end of file or on an error, so
   their result belongs in a wint_t until it has been compared. */
#define WEOF (0xffffffffu)

int fwprintf(FILE *restrict, const wchar_t *restrict, ...);
/* The size counts wide characters, not bytes. Text that does not fit gives a negative result,
   where snprintf would give the length needed. */
int swprintf(wchar_t *restrict, size_t, const wchar_t *restrict, ...);
int wprintf(const wchar_t *restrict, ...);
/* The label changes only the symbol the call links to; source code keeps the standard name. */
int fwscanf(FILE *restrict, const wchar_t *restrict, ...) __asm__("__isoc99_fwscanf");
int swscanf(const wchar_t *restrict, const wchar_t *restrict, ...) __asm__("__isoc99_swscanf");
int wscanf(const wchar_t *restrict, ...) __asm__("__isoc99_wscanf");
int vfwprintf(FILE *restrict, const wchar_t *restrict, va_list) __asm__("__nuv_vfwprintf");
int vswprintf(wchar_t *restrict, size_t, const wchar_t *restrict, va_list) __asm__("__nuv_vswprintf");
int vwprintf(const wchar_t *restrict, va_list) __asm__("__nuv_vwprintf");
int vfwscanf(FILE *restrict, const wchar_t *restrict, va_list) __asm__("__nuv_vfwscanf");
int vswscanf(const wchar_t *restrict, const wchar_t *restrict, va_list) __asm__("__nuv_vswscanf");
int vwscanf(const wchar_t *restrict, va_list) __asm__("__nuv_vwscanf");

wint_t fgetwc(FILE *);
wchar_t *fgetws(wchar_t *restrict, int, FILE *restrict);
wint_t fputwc(wchar_t, FILE *);
int fputws(const wchar_t *restrict, FILE *restrict);
int fwide(FILE *, int);
wint_t getwc(FILE *);
wint_t getwchar(void);
wint_t putwc(wchar_t, FILE *);
wint_t putwchar(wchar_t);
wint_t ungetwc(wint_t, FILE *);

double wcstod(const wchar_t *restrict, wchar_t **restrict);
float wcstof(const wchar_t *restrict, wchar_t **restrict);
long wcstol(const wchar_t *restrict, wchar_t **restrict, int);
long long wcstoll(const wchar_t *restrict, wchar_t **restrict, int);
unsigned long wcstoul(const wchar_t *restrict, wchar_t **restrict, int);
unsigned long long wcstoull(const wchar_t *restrict, wchar_t **restrict, int);

wchar_t *wcscpy(wchar_t *restrict, const wchar_t *restrict);
wchar_t *wcsncpy(wchar_t *restrict, const wchar_t *restrict, size_t);
wchar_t *wmemcpy(wchar_t *restrict, const wchar_t *restrict, size_t);
wchar_t *wmemmove(wchar_t *, const wchar_t *, size_t);
wchar_t *wcscat(wchar_t *restrict, const wchar_t *restrict);
wchar_t *wcsncat(wchar_t *restrict, const wchar_t *restrict, size_t);
int wcscmp(const wchar_t *, const wchar_t *);
int wcscoll(const wchar_t *, const wchar_t *);
int wcsncmp(const wchar_t *, const wchar_t *, size_t);
size_t wcsxfrm(wchar_t *restrict, const wchar_t *restrict, size_t);
int wmemcmp(const wchar_t *, const wchar_t *, size_t);
wchar_t *wcschr(const wchar_t *, wchar_t);
size_t wcscspn(const wchar_t *, const wchar_t *);
wchar_t *wcspbrk(const wchar_t *, const wchar_t *);
wchar_t *wcsrchr(const wchar_t *, wchar_t);
size_t wcsspn(const wchar_t *, const wchar_t *);
wchar_t *wcsstr(const wchar_t *restrict, const wchar_t *restrict);
/* The third argument keeps the place between calls, so splitting one string can pause while
   another is split, which strtok does not allow. */
wchar_t *wcstok(wchar_t *restrict, const wchar_t *restrict, wchar_t **restrict);
wchar_t *wmemchr(const wchar_t *, wchar_t, size_t);
size_t wcslen(const wchar_t *);
wchar_t *wmemset(wchar_t *, wchar_t, size_t);
size_t wcsftime(wchar_t *restrict, size_t, const wchar_t *restrict, const struct tm *restrict);

wint_t btowc(int);
int wctob(wint_t);
int mbsinit(const mbstate_t *);
size_t mbrlen(const char *restrict, size_t, mbstate_t *restrict);
/* An invalid sequence gives (size_t)-1 and an incomplete one (size_t)-2. Both are huge numbers, so
   they have to be tested for before the result is added to a position. */
size_t mbrtowc(wchar_t *restrict, const char *restrict, size_t, mbstate_t *restrict);
size_t wcrtomb(char *restrict, wchar_t, mbstate_t *restrict);
/* Takes the source pointer by address because, when there is a destination, it is moved on to
   where the conversion stopped, or set to null once the terminator has been converted. */
size_t mbsrtowcs(wchar_t *restrict, const char **restrict, size_t, mbstate_t *restrict);
size_t wcsrtombs(char *restrict, const wchar_t **restrict, size_t, mbstate_t *restrict);
#endif
#endif
