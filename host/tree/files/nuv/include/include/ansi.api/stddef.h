/* stddef.h of the ANSI C API. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <stddef.h>
#else
#ifndef __NUV_STDDEF_H
#define __NUV_STDDEF_H
#include <_nuv_types.h>
#define offsetof(type, member) __builtin_offsetof(type, member)
#if __STDC_VERSION__ >= 201112L
/* What malloc aligns to on every target. */
typedef struct {
    long long __ll __attribute__((__aligned__(16)));
} max_align_t;
#endif
#endif
#endif
