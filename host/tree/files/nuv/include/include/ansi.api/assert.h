/* assert.h of the ANSI C API: read again at each inclusion, as NDEBUG
   stands then. A failed assertion is reported by the C library's own
   function, as a native program's is. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <assert.h>
#else
#undef assert
#ifdef NDEBUG
#define assert(e) ((void)0)
#else
_Noreturn void __assert_fail(const char *, const char *, unsigned int, const char *);
#define assert(e) ((e) ? (void)0 : __assert_fail(#e, __FILE__, __LINE__, __func__))
#endif
#if __STDC_VERSION__ >= 201112L && !defined(static_assert)
#define static_assert _Static_assert
#endif
#endif
