/* The growable vector of fixed-size elements. */
#include <stdlib.h>
#include <string.h>

#include "mica/common.h"
#include "mica/containers.h"

void vec_init(vec *v, size_t elem_size)
{
    v->data = NULL;
    v->len = 0;
    v->cap = 0;
    v->elem = elem_size;
}

void vec_free(vec *v)
{
    free(v->data);
    v->data = NULL;
    v->len = v->cap = 0;
}

static void grow(vec *v, size_t need)
{
    size_t cap;
    if (need <= v->cap)
        return;
    cap = v->cap ? v->cap : 8;
    while (cap < need)
        cap += cap / 2 + 1;
    v->data = mica_xrealloc(v->data, cap * v->elem);
    v->cap = cap;
}

void *vec_push(vec *v, const void *elem)
{
    void *slot;
    grow(v, v->len + 1);
    slot = v->data + v->len * v->elem;
    if (elem)
        memcpy(slot, elem, v->elem);
    else
        memset(slot, 0, v->elem);
    v->len++;
    return slot;
}

void vec_pop(vec *v, void *out)
{
    if (!v->len)
        return;
    v->len--;
    if (out)
        memcpy(out, v->data + v->len * v->elem, v->elem);
}

void vec_insert(vec *v, size_t at, const void *elem)
{
    if (at > v->len)
        at = v->len;
    grow(v, v->len + 1);
    memmove(v->data + (at + 1) * v->elem, v->data + at * v->elem, (v->len - at) * v->elem);
    memcpy(v->data + at * v->elem, elem, v->elem);
    v->len++;
}

void vec_remove(vec *v, size_t at)
{
    if (at >= v->len)
        return;
    memmove(v->data + at * v->elem, v->data + (at + 1) * v->elem, (v->len - at - 1) * v->elem);
    v->len--;
}

void vec_reverse(vec *v)
{
    size_t i, j;
    unsigned char tmp[64];
    if (v->len < 2)
        return;
    for (i = 0, j = v->len - 1; i < j; i++, j--) {
        unsigned char *a = v->data + i * v->elem, *b = v->data + j * v->elem;
        size_t done = 0;
        /* Swap in pieces so elements of any size need no allocation. */
        while (done < v->elem) {
            size_t k = MICA_MIN(sizeof tmp, v->elem - done);
            memcpy(tmp, a + done, k);
            memcpy(a + done, b + done, k);
            memcpy(b + done, tmp, k);
            done += k;
        }
    }
}
