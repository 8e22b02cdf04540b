/* Allocation that cannot fail, messages, and whole-file input and output. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mica/common.h"

/* Wraps allocation so that failure ends the program with a message, and reads or writes whole
   files in one call. Callers of the allocation functions therefore need no null check, whereas the
   file functions return -1 and leave the reaction to the caller. A path of "-" means standard
   input or standard output. */
const char *mica_progname = "mica";

static void vmessage(const char *kind, const char *fmt, va_list ap)
{
    /* Flushing stdout first keeps earlier output ahead of the message when both go to the same
       place. */
    fflush(stdout);
    fprintf(stderr, "%s: %s", mica_progname, kind);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
}

void mica_die(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vmessage("", fmt, ap);
    va_end(ap);
    exit(2);
}

void mica_warn(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vmessage("warning: ", fmt, ap);
    va_end(ap);
}

void *mica_xmalloc(size_t n)
{
    void *p = malloc(n ? n : 1);
    if (!p)
        mica_die("out of memory (%lu bytes)", (unsigned long)n);
    return p;
}

void *mica_xcalloc(size_t count, size_t size)
{
    void *p;
    /* Dividing instead of multiplying detects a product that would exceed size_t without
       overflowing itself. */
    if (count && size > (size_t)-1 / count)
        mica_die("allocation too large");
    p = calloc(count ? count : 1, size ? size : 1);
    if (!p)
        mica_die("out of memory");
    return p;
}

void *mica_xrealloc(void *p, size_t n)
{
    void *q = realloc(p, n ? n : 1);
    if (!q)
        mica_die("out of memory (%lu bytes)", (unsigned long)n);
    return q;
}

char *mica_xstrndup(const char *s, size_t n)
{
    char *p = mica_xmalloc(n + 1);
    memcpy(p, s, n);
    p[n] = '\0';
    return p;
}

char *mica_xstrdup(const char *s)
{
    return mica_xstrndup(s, strlen(s));
}

int mica_read_file(const char *path, unsigned char **data, size_t *len)
{
    FILE *f;
    unsigned char *buf = NULL;
    size_t cap = 0, n = 0;
    int saved;

    f = strcmp(path, "-") == 0 ? stdin : fopen(path, "rb");
    if (!f)
        return -1;
    for (;;) {
        size_t got;
        /* Keeps at least 4096 bytes free for each read: the buffer starts at 65536 and doubles
           once more than 61440 are filled. The spare byte beyond cap holds the final NUL. */
        if (cap - n < 4096) {
            cap = cap ? cap * 2 : 65536;
            buf = mica_xrealloc(buf, cap + 1);
        }
        got = fread(buf + n, 1, cap - n, f);
        n += got;
        if (got == 0)
            break;
    }
    if (ferror(f))
        goto fail;
    if (f != stdin)
        fclose(f);
    buf[n] = '\0'; /* callers may treat text as a C string */
    *data = buf;
    *len = n;
    return 0;

fail:
    /* fclose and free may change errno, so the cause of the read error is saved first. */
    saved = errno;
    if (f != stdin)
        fclose(f);
    free(buf);
    errno = saved ? saved : EIO;
    return -1;
}

int mica_write_file(const char *path, const void *data, size_t len)
{
    FILE *f = strcmp(path, "-") == 0 ? stdout : fopen(path, "wb");
    int bad;
    if (!f)
        return -1;
    bad = fwrite(data, 1, len, f) != len;
    if (f == stdout)
        bad |= fflush(f) != 0;
    else
        bad |= fclose(f) != 0;
    return bad ? -1 : 0;
}
