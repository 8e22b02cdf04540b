/* Bump allocation in blocks, for the syntax tree: a parsed program is freed
   in one go. */
#include <stdlib.h>
#include <string.h>

#include "mica/common.h"

/* Hands out zeroed memory from a linked list of blocks, of which only the head is filled. A
   request that does not fit the head pushes a new block in front, and memory is released only as a
   whole, by walking the list. arena_init must run first, since allocation reads the head. */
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
    /* Rounding to a multiple of the union's size keeps every payload offset aligned: with a
       16-byte union, 17 becomes 32. */
    size_t al = sizeof(((arena_block *)0)->align[0]);
    return (n + al - 1) / al * al;
}

void *arena_alloc(arena *a, size_t n)
{
    arena_block *b = a->head;
    void *p;
    n = round_up(n ? n : 1);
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
