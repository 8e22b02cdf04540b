/* signal.h of the ANSI C API: the signal numbers of C, which every target
   here gives the same values. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <signal.h>
#else
#ifndef __NUV_SIGNAL_H
#define __NUV_SIGNAL_H
typedef int sig_atomic_t;
#define SIG_ERR ((void (*)(int)) - 1)
#define SIG_DFL ((void (*)(int))0)
#define SIG_IGN ((void (*)(int))1)
#define SIGINT 2
#define SIGILL 4
#define SIGABRT 6
#define SIGFPE 8
#define SIGSEGV 11
#define SIGTERM 15
void (*signal(int, void (*)(int)))(int);
int raise(int);
#endif
#endif
