/* The growable vector of fixed-size elements, and the binary min-heap
   kept in one. */
#include <stdlib.h>
#include <string.h>

#include "mica/common.h"
#include "mica/containers.h"

/* Stores elements back to back in one heap block, copied in and out by value, so a pointer into
   the block can go stale when a push or insert makes it grow. len counts the elements in use and
   cap the slots allocated. A vector must be initialised before any other call. The heap lays a
   binary tree over the same array, the children of i sitting at 2i+1 and 2i+2, and keeps no child
   smaller than its parent under cmp, so index 0 holds the least element. */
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
    /* Growing by about half keeps repeated pushes cheap: 8 slots become 13, then 20, then 31. */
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
    /* With no elem the slot is zeroed, for the caller to fill through the returned pointer. */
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
    /* A position past the end appends instead. */
    if (at > v->len)
        at = v->len;
    grow(v, v->len + 1);
    /* The two ranges overlap, so this must be memmove. */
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

void heap_init(heap *h, size_t elem_size, mica_cmp_fn cmp)
{
    vec_init(&h->items, elem_size);
    h->cmp = cmp;
}

void heap_free(heap *h)
{
    vec_free(&h->items);
}

static void swap_elems(unsigned char *a, unsigned char *b, size_t size)
{
    while (size--) {
        unsigned char t = *a;
        *a++ = *b;
        *b++ = t;
    }
}

void heap_push(heap *h, const void *elem)
{
    size_t i;
    vec_push(&h->items, elem);
    i = h->items.len - 1;
    while (i > 0) {
        size_t parent = (i - 1) / 2;
        /* Taken after the push, which may have moved the block. */
        unsigned char *pi = vec_at(&h->items, i), *pp = vec_at(&h->items, parent);
        if (h->cmp(pi, pp) >= 0)
            break;
        swap_elems(pi, pp, h->items.elem);
        i = parent;
    }
}

int heap_pop(heap *h, void *out)
{
    size_t n = h->items.len, i = 0;
    if (!n)
        return 0;
    if (out)
        memcpy(out, vec_at(&h->items, 0), h->items.elem);
    /* The last element takes the root's place and sinks below; the old root lands in the final
       slot, which the pop drops. */
    swap_elems(vec_at(&h->items, 0), vec_at(&h->items, n - 1), h->items.elem);
    vec_pop(&h->items, NULL);
    n--;
    for (;;) {
        /* m ends as the least of i and its children; r is compared with the winner so far. */
        size_t l = 2 * i + 1, r = l + 1, m = i;
        if (l < n && h->cmp(vec_at(&h->items, l), vec_at(&h->items, m)) < 0)
            m = l;
        if (r < n && h->cmp(vec_at(&h->items, r), vec_at(&h->items, m)) < 0)
            m = r;
        if (m == i)
            break;
        swap_elems(vec_at(&h->items, i), vec_at(&h->items, m), h->items.elem);
        i = m;
    }
    return 1;
}

const void *heap_top(const heap *h)
{
    return h->items.len ? vec_at(&h->items, 0) : NULL;
}
