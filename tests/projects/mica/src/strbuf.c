/* The growable string buffer, and the arena: bump allocation in blocks,
   for the syntax tree, whose nodes are all freed in one go. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mica/common.h"

/* Maintains a heap string that grows by doubling, and an arena that hands out zeroed pieces of
   larger blocks. An initialised buffer owns no memory until something is reserved, and the append
   functions reserve room first, then write and restore the terminating NUL. The arena keeps its
   blocks in a linked list, allocates from the head, and releases them together in arena_free. */
void sb_init(strbuf *sb)
{
    sb->data = NULL;
    sb->len = 0;
    sb->cap = 0;
}

void sb_free(strbuf *sb)
{
    free(sb->data);
    sb_init(sb);
}

void sb_clear(strbuf *sb)
{
    sb->len = 0;
    if (sb->data)
        sb->data[0] = '\0';
}

void sb_reserve(strbuf *sb, size_t extra)
{
    /* The extra byte is for the terminator, which len does not count. With len 60 and extra 10,
       need is 71, so a capacity of 64 doubles to 128. */
    size_t need = sb->len + extra + 1;
    size_t cap;
    if (need <= sb->cap)
        return;
    cap = sb->cap ? sb->cap : 64;
    while (cap < need)
        cap *= 2;
    sb->data = mica_xrealloc(sb->data, cap);
    sb->cap = cap;
    sb->data[sb->len] = '\0';
}

void sb_putc(strbuf *sb, int c)
{
    sb_reserve(sb, 1);
    sb->data[sb->len++] = (char)c;
    sb->data[sb->len] = '\0';
}

/* s must not point into this buffer, since reserving may move the data before the copy. */
void sb_append_n(strbuf *sb, const char *s, size_t n)
{
    sb_reserve(sb, n);
    memcpy(sb->data + sb->len, s, n);
    sb->len += n;
    sb->data[sb->len] = '\0';
}

void sb_append(strbuf *sb, const char *s)
{
    sb_append_n(sb, s, strlen(s));
}

void sb_repeat(strbuf *sb, int c, size_t n)
{
    sb_reserve(sb, n);
    memset(sb->data + sb->len, c, n);
    sb->len += n;
    sb->data[sb->len] = '\0';
}

void sb_printf(strbuf *sb, const char *fmt, ...)
{
    va_list ap, again;
    int n;
    va_start(ap, fmt);
    /* Measuring consumes the first argument list, so the second pass that writes the text needs
       its own copy. */
    va_copy(again, ap);
    n = vsnprintf(NULL, 0, fmt, ap);
    va_end(ap);
    if (n > 0) {
        sb_reserve(sb, (size_t)n);
        vsnprintf(sb->data + sb->len, (size_t)n + 1, fmt, again);
        sb->len += (size_t)n;
    }
    va_end(again);
}

/* Ownership of the string passes to the caller, who frees it; a buffer that never allocated yields
   a fresh empty string instead of NULL. The buffer is left empty and reusable. */
char *sb_detach(strbuf *sb)
{
    char *p = sb->data;
    if (!p)
        p = mica_xstrdup("");
    sb_init(sb);
    return p;
}

#define ARENA_BLOCK 16384

struct arena_block {
    arena_block *next;
    size_t size, used;
    /* The payload follows, aligned for any object type. */
    union {
        long double ld;
        long long ll;
        void *p;
    } align[1];
};

void arena_init(arena *a)
{
    a->head = NULL;
    a->total = 0;
}

static size_t round_up(size_t n)
{
    size_t al = sizeof(((arena_block *)0)->align[0]);
    return (n + al - 1) / al * al;
}

void *arena_alloc(arena *a, size_t n)
{
    arena_block *b = a->head;
    void *p;
    n = round_up(n ? n : 1);
    /* An oversized request gets a block of exactly its size. A new block becomes the head, so any
       space left in the previous one is not used again. */
    if (!b || b->size - b->used < n) {
        size_t size = n > ARENA_BLOCK ? n : ARENA_BLOCK;
        b = mica_xmalloc(offsetof(arena_block, align) + size);
        b->size = size;
        b->used = 0;
        b->next = a->head;
        a->head = b;
    }
    p = (unsigned char *)b->align + b->used;
    b->used += n;
    a->total += n;
    memset(p, 0, n);
    return p;
}

char *arena_strndup(arena *a, const char *s, size_t n)
{
    char *p = arena_alloc(a, n + 1);
    memcpy(p, s, n);
    p[n] = '\0';
    return p;
}

void arena_free(arena *a)
{
    arena_block *b = a->head;
    while (b) {
        arena_block *next = b->next;
        free(b);
        b = next;
    }
    arena_init(a);
}
