/* What the API's headers say of the C library, as numbers: compiled against
   them and against each target's own headers, the array must come out the
   same. */
#include <errno.h>
#include <locale.h>
#include <math.h>
#include <setjmp.h>
#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <wchar.h>
#include <wctype.h>

/* Entries carry no labels: a value is known only by its position, so an entry added or moved
   shifts those after it, and results from different revisions of the list do not line up. Every
   initialiser must be a constant expression that converts to long, hence the casts on the handler
   pointers. The jmp_buf entry records only whether 512 bytes aligned to 16 are enough, giving 1 on
   any target that fits, so its exact size may differ between targets while the others must match
   exactly. */
long facts[] = {
    EPERM, ENOENT, ESRCH, EINTR, EIO, ENXIO, E2BIG, ENOEXEC, EBADF, ECHILD, EAGAIN, ENOMEM, EACCES, EFAULT,
    EBUSY, EEXIST, EXDEV, ENODEV, ENOTDIR, EISDIR, EINVAL, ENFILE, EMFILE, ENOTTY, EFBIG, ENOSPC, ESPIPE,
    EROFS, EMLINK, EPIPE, EDOM, ERANGE, EILSEQ,
    SIGINT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGTERM, (long)SIG_DFL, (long)SIG_IGN, (long)SIG_ERR,
    sizeof(sig_atomic_t),
    BUFSIZ, EOF, FOPEN_MAX, FILENAME_MAX, L_tmpnam, TMP_MAX, SEEK_SET, SEEK_CUR, SEEK_END, _IOFBF, _IOLBF,
    _IONBF, sizeof(fpos_t), _Alignof(fpos_t),
    EXIT_FAILURE, EXIT_SUCCESS, RAND_MAX, sizeof(div_t), sizeof(ldiv_t), sizeof(lldiv_t),
    offsetof(ldiv_t, rem),
    CLOCKS_PER_SEC, sizeof(time_t), sizeof(clock_t), sizeof(struct tm), offsetof(struct tm, tm_isdst),
    offsetof(struct tm, tm_yday),
    LC_CTYPE, LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY, LC_ALL, sizeof(struct lconv),
    offsetof(struct lconv, negative_sign), offsetof(struct lconv, int_frac_digits),
    offsetof(struct lconv, p_sign_posn), offsetof(struct lconv, int_n_sign_posn),
    FP_NAN, FP_INFINITE, FP_ZERO, FP_SUBNORMAL, FP_NORMAL, math_errhandling,
    sizeof(jmp_buf) <= 512 && _Alignof(jmp_buf) <= 16,
    sizeof(mbstate_t), _Alignof(mbstate_t), sizeof(wint_t), (long)WEOF, sizeof(wctype_t), sizeof(wctrans_t),
    sizeof(int_fast16_t), sizeof(int_fast32_t), sizeof(intmax_t), (long)INT_FAST16_MAX, (long)SIZE_MAX,
    sizeof(size_t), sizeof(ptrdiff_t), sizeof(wchar_t),
};
