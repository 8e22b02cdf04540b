/*
 * Keeps integers in a heap array that starts empty and doubles when full: 16, 32, 64 entries.
 * Indexes must be below len.
 */
#include <stdlib.h>

#include "cpu.h"

void vec_init(vec *v)
{
    v->items = NULL;
    v->len = v->cap = 0;
}

void vec_push(vec *v, int64_t x)
{
    if (v->len == v->cap) {
        v->cap = v->cap ? 2 * v->cap : 16;
        v->items = realloc(v->items, v->cap * sizeof *v->items);
        if (!v->items)
            abort();
    }
    v->items[v->len++] = x;
}

int64_t vec_get(const vec *v, size_t i) { return v->items[i]; }
void vec_set(vec *v, size_t i, int64_t x) { v->items[i] = x; }
size_t vec_len(const vec *v) { return v->len; }

/* Ends in the vec_init state, so the vec can be filled again. */
void vec_free(vec *v)
{
    free(v->items);
    vec_init(v);
}
