/* What nearly every file of mica needs: allocation that cannot fail, files,
   the growable string buffer, the formatter and the arena. */
#ifndef MICA_COMMON_H
#define MICA_COMMON_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "mica/config.h"

#define MICA_ARRAY_LEN(a) (sizeof(a) / sizeof((a)[0]))
#define MICA_MIN(a, b) ((a) < (b) ? (a) : (b))
#define MICA_MAX(a, b) ((a) > (b) ? (a) : (b))
#define MICA_STR_(x) #x
#define MICA_STR(x) MICA_STR_(x)
#define MICA_VERSION_STRING MICA_STR(MICA_VERSION_MAJOR) "." MICA_STR(MICA_VERSION_MINOR)

/* util.c */
extern const char *mica_progname;
void mica_die(const char *fmt, ...);
void mica_warn(const char *fmt, ...);
void *mica_xmalloc(size_t n);
void *mica_xcalloc(size_t count, size_t size);
void *mica_xrealloc(void *p, size_t n);
char *mica_xstrdup(const char *s);
char *mica_xstrndup(const char *s, size_t n);
/* "-" names standard input or output.  Both return 0 on success, -1 with
   errno set on failure. */
int mica_read_file(const char *path, unsigned char **data, size_t *len);
int mica_write_file(const char *path, const void *data, size_t len);

static inline uint32_t mica_load_le32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline void mica_store_le32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

/* strbuf.c: a string that grows as needed and is always NUL-terminated once
   anything was put in it. */
typedef struct strbuf {
    char *data;
    size_t len;
    size_t cap;
} strbuf;

void sb_init(strbuf *sb);
void sb_free(strbuf *sb);
void sb_clear(strbuf *sb);
void sb_reserve(strbuf *sb, size_t extra);
void sb_putc(strbuf *sb, int c);
void sb_append(strbuf *sb, const char *s);
void sb_append_n(strbuf *sb, const char *s, size_t n);
void sb_repeat(strbuf *sb, int c, size_t n);
void sb_printf(strbuf *sb, const char *fmt, ...);
char *sb_detach(strbuf *sb);

static inline const char *sb_str(const strbuf *sb)
{
    return sb->data ? sb->data : "";
}

/* fmt.c: mica's own printf.  Conversions d i u x X o b c s and %% with flags
   "-+ 0#", width and precision (also as *), length modifiers hh h l ll z;
   e f g are handed to the C library one at a time.  %b is binary; %p is not
   supported because no output of mica may depend on an address. */
size_t mica_vformat(strbuf *out, const char *fmt, va_list ap);
size_t mica_format(strbuf *out, const char *fmt, ...);
void mica_printf(const char *fmt, ...);

/* strbuf.c: an arena, many small allocations freed together. */
typedef struct arena_block arena_block;
typedef struct arena {
    arena_block *head;
    size_t total;
} arena;

void arena_init(arena *a);
void *arena_alloc(arena *a, size_t n);
char *arena_strndup(arena *a, const char *s, size_t n);
void arena_free(arena *a);

#endif
