/* stdarg.h of the ANSI C API: the installer reads the list as each
   target's ABI lays it out. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <stdarg.h>
#else
#ifndef __NUV_STDARG_H
#define __NUV_STDARG_H
typedef __builtin_va_list va_list;
#define va_start(ap, last) __builtin_va_start(ap, last)
#define va_arg(ap, type) __builtin_va_arg(ap, type)
#define va_end(ap) __builtin_va_end(ap)
#define va_copy(to, from) __builtin_va_copy(to, from)
#define __va_copy(to, from) __builtin_va_copy(to, from)
#endif
#endif
