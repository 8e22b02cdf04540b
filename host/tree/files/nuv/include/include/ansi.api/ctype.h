/* ctype.h of the ANSI C API: each function is a binding of the target's,
   which the installer inlines into the C library's table look-up. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <ctype.h>
#else
#ifndef __NUV_CTYPE_H
#define __NUV_CTYPE_H
int isalnum(int) __asm__("__nuv_isalnum");
int isalpha(int) __asm__("__nuv_isalpha");
int isblank(int) __asm__("__nuv_isblank");
int iscntrl(int) __asm__("__nuv_iscntrl");
int isdigit(int) __asm__("__nuv_isdigit");
int isgraph(int) __asm__("__nuv_isgraph");
int islower(int) __asm__("__nuv_islower");
int isprint(int) __asm__("__nuv_isprint");
int ispunct(int) __asm__("__nuv_ispunct");
int isspace(int) __asm__("__nuv_isspace");
int isupper(int) __asm__("__nuv_isupper");
int isxdigit(int) __asm__("__nuv_isxdigit");
int tolower(int) __asm__("__nuv_tolower");
int toupper(int) __asm__("__nuv_toupper");
#endif
#endif
