/* The types that several headers of the ANSI C API define, each once. */
#pragma GCC system_header
#ifndef __NUV_TYPES_H
#define __NUV_TYPES_H
typedef __SIZE_TYPE__ size_t;
typedef __PTRDIFF_TYPE__ ptrdiff_t;
typedef __WCHAR_TYPE__ wchar_t;
typedef unsigned int wint_t;
#define NULL ((void *)0)
#endif
