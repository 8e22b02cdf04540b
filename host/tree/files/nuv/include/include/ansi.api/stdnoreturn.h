/* stdnoreturn.h of the ANSI C API. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <stdnoreturn.h>
#else
#ifndef __NUV_STDNORETURN_H
#define __NUV_STDNORETURN_H
#define noreturn _Noreturn
#endif
#endif
