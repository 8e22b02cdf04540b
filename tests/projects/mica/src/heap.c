/* The binary min-heap, kept in a vec. */
#include <string.h>

#include "mica/common.h"
#include "mica/containers.h"

/* Keeps fixed-size elements in a vec laid out as a binary tree: slot i has its parent at (i - 1) /
   2 and its children at 2i + 1 and 2i + 2. A push sifts the new element up from the end; a pop
   swaps the last element into the root and sifts it down. The smallest element by cmp therefore
   stays at index 0, and equal elements come out in no promised order. */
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
    /* With one element both pointers are the same, and the swap changes nothing. */
    swap_elems(vec_at(&h->items, 0), vec_at(&h->items, n - 1), h->items.elem);
    vec_pop(&h->items, NULL);
    n--;
    for (;;) {
        /* m becomes the smallest of the parent and its children. */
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
