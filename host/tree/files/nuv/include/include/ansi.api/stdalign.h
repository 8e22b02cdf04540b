/* stdalign.h of the ANSI C API. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <stdalign.h>
#else
#ifndef __NUV_STDALIGN_H
#define __NUV_STDALIGN_H
#define alignas _Alignas
#define alignof _Alignof
#define __alignas_is_defined 1
#define __alignof_is_defined 1
#endif
#endif
