/* setjmp.h of the ANSI C API. jmp_buf is large and aligned enough for the
   C library's buffer on every target (at most 344 bytes); setjmp is the C
   library's _setjmp, called directly: a function that called it for the
   program would have returned before longjmp came back to it. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <setjmp.h>
#else
#ifndef __NUV_SETJMP_H
#define __NUV_SETJMP_H
typedef struct {
    long long __space[64] __attribute__((__aligned__(16)));
} jmp_buf[1];
extern int _setjmp(jmp_buf) __attribute__((__returns_twice__));
#define setjmp(env) _setjmp(env)
_Noreturn void longjmp(jmp_buf, int);
#endif
#endif
