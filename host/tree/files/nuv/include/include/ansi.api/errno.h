/* errno.h of the ANSI C API: errno through the C library's own function
   (it is the same on every target), and the values that every target here
   gives the C library's error numbers. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <errno.h>
#else
#ifndef __NUV_ERRNO_H
#define __NUV_ERRNO_H
extern int *__errno_location(void) __attribute__((__const__));
#define errno (*__errno_location())
#define EPERM 1
#define ENOENT 2
#define ESRCH 3
#define EINTR 4
#define EIO 5
#define ENXIO 6
#define E2BIG 7
#define ENOEXEC 8
#define EBADF 9
#define ECHILD 10
#define EAGAIN 11
#define ENOMEM 12
#define EACCES 13
#define EFAULT 14
#define EBUSY 16
#define EEXIST 17
#define EXDEV 18
#define ENODEV 19
#define ENOTDIR 20
#define EISDIR 21
#define EINVAL 22
#define ENFILE 23
#define EMFILE 24
#define ENOTTY 25
#define EFBIG 27
#define ENOSPC 28
#define ESPIPE 29
#define EROFS 30
#define EMLINK 31
#define EPIPE 32
#define EDOM 33
#define ERANGE 34
#define EILSEQ 84
#endif
#endif
