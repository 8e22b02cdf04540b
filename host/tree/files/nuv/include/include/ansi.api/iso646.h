/* iso646.h of the ANSI C API. */
#pragma GCC system_header
#ifndef __NUV_PORTABLE__
#include_next <iso646.h>
#else
#ifndef __NUV_ISO646_H
#define __NUV_ISO646_H
/* Macros are needed because these spellings are ordinary identifiers in C, while C++ has them as
   operators. */
#define and &&
#define and_eq &=
#define bitand &
#define bitor |
#define compl ~
#define not !
#define not_eq !=
#define or ||
#define or_eq |=
#define xor ^
#define xor_eq ^=
#endif
#endif
