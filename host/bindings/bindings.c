/* The bindings of the ANSI C API: what the API's headers
   (nuv/include/include/ansi.api) name but cannot declare once for every
   target, because each target's C library declares it otherwise. This file
   is compiled for each target against that target's own headers, into the
   target's API library (lib<target>/libansi.nuv); nld links into a
   capsule the bindings it uses, made local to it, and the installer inlines
   them.

   A portable va_list holds, in its first bytes, a pointer to the target's
   own list (the installer's lowering of va_start and va_copy puts it
   there). */
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

/* The target's list behind a portable one. */
#define REAL(ap) (*(va_list *)*(void *const *)(ap))

int __nuv_vfprintf(FILE *restrict f, const char *restrict format, const void *ap) {
    return vfprintf(f, format, REAL(ap));
}
int __nuv_vprintf(const char *restrict format, const void *ap) { return vprintf(format, REAL(ap)); }
int __nuv_vsprintf(char *restrict s, const char *restrict format, const void *ap) {
    return vsprintf(s, format, REAL(ap));
}
int __nuv_vsnprintf(char *restrict s, size_t n, const char *restrict format, const void *ap) {
    return vsnprintf(s, n, format, REAL(ap));
}
int __nuv_vfscanf(FILE *restrict f, const char *restrict format, const void *ap) {
    return vfscanf(f, format, REAL(ap));
}
int __nuv_vscanf(const char *restrict format, const void *ap) { return vscanf(format, REAL(ap)); }
int __nuv_vsscanf(const char *restrict s, const char *restrict format, const void *ap) {
    return vsscanf(s, format, REAL(ap));
}

int __nuv_vfwprintf(FILE *restrict f, const wchar_t *restrict format, const void *ap) {
    return vfwprintf(f, format, REAL(ap));
}
int __nuv_vswprintf(wchar_t *restrict s, size_t n, const wchar_t *restrict format, const void *ap) {
    return vswprintf(s, n, format, REAL(ap));
}
int __nuv_vwprintf(const wchar_t *restrict format, const void *ap) { return vwprintf(format, REAL(ap)); }
int __nuv_vfwscanf(FILE *restrict f, const wchar_t *restrict format, const void *ap) {
    return vfwscanf(f, format, REAL(ap));
}
int __nuv_vswscanf(const wchar_t *restrict s, const wchar_t *restrict format, const void *ap) {
    return vswscanf(s, format, REAL(ap));
}
int __nuv_vwscanf(const wchar_t *restrict format, const void *ap) { return vwscanf(format, REAL(ap)); }

/* The C library's macros, which read its tables in place. */
#define CLASS(name) \
    int __nuv_##name(int c) { return name(c); }
CLASS(isalnum)
CLASS(isalpha)
CLASS(isblank)
CLASS(iscntrl)
CLASS(isdigit)
CLASS(isgraph)
CLASS(islower)
CLASS(isprint)
CLASS(ispunct)
CLASS(isspace)
CLASS(isupper)
CLASS(isxdigit)
CLASS(tolower)
CLASS(toupper)
