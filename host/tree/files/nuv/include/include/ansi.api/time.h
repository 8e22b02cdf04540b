/* time.h of the ANSI C API. struct tm is the C library's, alike on every
   target. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <time.h>
#else
#ifndef __NUV_TIME_H
#define __NUV_TIME_H
#include <_nuv_types.h>
typedef long clock_t;
typedef long time_t;
#define CLOCKS_PER_SEC ((clock_t)1000000)
struct tm {
    int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
    long __tm_gmtoff;
    const char *__tm_zone;
};
clock_t clock(void);
double difftime(time_t, time_t);
time_t mktime(struct tm *);
time_t time(time_t *);
char *asctime(const struct tm *);
char *ctime(const time_t *);
struct tm *gmtime(const time_t *);
struct tm *localtime(const time_t *);
size_t strftime(char *restrict, size_t, const char *restrict, const struct tm *restrict);
#endif
#endif
