/* wctype.h of the ANSI C API: the C library's functions and types, alike
   on every target. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <wctype.h>
#else
#ifndef __NUV_WCTYPE_H
#define __NUV_WCTYPE_H
#include <_nuv_types.h>
typedef unsigned long wctype_t;
typedef const int *wctrans_t;
#define WEOF (0xffffffffu)
int iswalnum(wint_t);
int iswalpha(wint_t);
int iswblank(wint_t);
int iswcntrl(wint_t);
int iswdigit(wint_t);
int iswgraph(wint_t);
int iswlower(wint_t);
int iswprint(wint_t);
int iswpunct(wint_t);
int iswspace(wint_t);
int iswupper(wint_t);
int iswxdigit(wint_t);
int iswctype(wint_t, wctype_t);
wctype_t wctype(const char *);
wint_t towlower(wint_t);
wint_t towupper(wint_t);
wint_t towctrans(wint_t, wctrans_t);
wctrans_t wctrans(const char *);
#endif
#endif
