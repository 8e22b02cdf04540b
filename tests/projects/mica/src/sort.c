/* Sorting arrays of fixed-size elements: insertion sort for short runs,
   a stable merge sort, heap sort, and a quicksort with median-of-three
   pivots that falls back to heap sort when it recurses too deep. */
#include <stdlib.h>
#include <string.h>

#include "mica/text.h"

/* Sorts arrays in place through a caller-supplied comparison, treating elements as opaque runs of
   bytes. Merge sort and quicksort both split the array until a run has at most SMALL elements,
   then hand it to insertion sort. Merge sort needs scratch space, which merge_sort allocates and
   merge_sort_buf takes from its caller; the other sorts move elements by swapping bytes. The
   comparison functions at the end receive pointers to elements, so for an array of strings they
   get a pointer to each char pointer. */
#define SMALL 16

#define ELEM(base, i, size) ((unsigned char *)(base) + (size_t)(i) * (size))

static void swap_bytes(unsigned char *a, unsigned char *b, size_t size)
{
    while (size--) {
        unsigned char t = *a;
        *a++ = *b;
        *b++ = t;
    }
}

/* Sinks each element leftwards until its left neighbour is not greater. The strict > 0 test leaves
   equal elements in their order, which the stability of the merge sort relies on. With n of 0 or 1
   it does nothing. */
void insertion_sort(void *base, size_t n, size_t size, mica_cmp_fn cmp)
{
    size_t i, j;
    for (i = 1; i < n; i++) {
        for (j = i; j > 0 && cmp(ELEM(base, j - 1, size), ELEM(base, j, size)) > 0; j--)
            swap_bytes(ELEM(base, j - 1, size), ELEM(base, j, size), size);
    }
}

/* tmp must hold n / 2 elements: just the left half is copied out, and both recursive calls finish
   with tmp before the merge uses it. */
static void merge_rec(unsigned char *a, unsigned char *tmp, size_t n, size_t size, mica_cmp_fn cmp)
{
    size_t mid, i, j, k;
    if (n <= SMALL) {
        insertion_sort(a, n, size, cmp);
        return;
    }
    mid = n / 2;
    merge_rec(a, tmp, mid, size, cmp);
    merge_rec(a + mid * size, tmp, n - mid, size, cmp);
    /* Already in order: nothing to merge. */
    if (cmp(a + (mid - 1) * size, a + mid * size) <= 0)
        return;
    memcpy(tmp, a, mid * size);
    i = 0;
    j = mid;
    k = 0;
    /* The write index k equals i + (j - mid), so while left elements remain it stays below j and
       never overwrites an unread right element. */
    while (i < mid && j < n) {
        /* Taking from the left on ties keeps the sort stable. */
        if (cmp(tmp + i * size, a + j * size) <= 0) {
            memcpy(a + k * size, tmp + i * size, size);
            i++;
        } else {
            memmove(a + k * size, a + j * size, size);
            j++;
        }
        k++;
    }
    /* Leftover right elements are already in place, so only the rest of the left half needs
       copying; if that is used up, this copies zero bytes. */
    memcpy(a + k * size, tmp + i * size, (mid - i) * size);
}

void merge_sort_buf(void *base, size_t n, size_t size, mica_cmp_fn cmp, void *scratch)
{
    if (n > 1)
        merge_rec(base, scratch, n, size, cmp);
}

void merge_sort(void *base, size_t n, size_t size, mica_cmp_fn cmp)
{
    void *tmp;
    if (n < 2)
        return;
    tmp = mica_xmalloc((n / 2 + 1) * size);
    merge_sort_buf(base, n, size, cmp, tmp);
    free(tmp);
}

/* Expects both subtrees of root to be heaps already, and swaps the root with its larger child
   until neither child is greater. */
static void sift_down(unsigned char *a, size_t root, size_t n, size_t size, mica_cmp_fn cmp)
{
    for (;;) {
        size_t child = 2 * root + 1;
        if (child >= n)
            return;
        if (child + 1 < n && cmp(a + child * size, a + (child + 1) * size) < 0)
            child++;
        if (cmp(a + root * size, a + child * size) >= 0)
            return;
        swap_bytes(a + root * size, a + child * size, size);
        root = child;
    }
}

void heap_sort(void *base, size_t n, size_t size, mica_cmp_fn cmp)
{
    unsigned char *a = base;
    size_t i;
    if (n < 2)
        return;
    /* Nodes from n / 2 on are leaves. For n = 5 the loop sifts index 1, then 0, so children are
       heaps before their parent. */
    for (i = n / 2; i-- > 0;)
        sift_down(a, i, n, size, cmp);
    /* The maximum sits at a[0]; swapping it to position i shrinks the heap to i elements and grows
       the sorted tail. */
    for (i = n - 1; i > 0; i--) {
        swap_bytes(a, a + i * size, size);
        sift_down(a, 0, i, size, cmp);
    }
}

static void quick_rec(unsigned char *a, size_t n, size_t size, mica_cmp_fn cmp, int budget)
{
    while (n > SMALL) {
        size_t mid = n / 2, i, j;
        unsigned char *lo = a, *hi = a + (n - 1) * size, *m = a + mid * size;
        /* Each partitioning pass spends one unit of budget, so bad pivots end in heap sort rather
           than quadratic time. */
        if (budget-- == 0) {
            heap_sort(a, n, size, cmp);
            return;
        }
        /* Median of three moved to the front as the pivot. */
        if (cmp(m, lo) < 0)
            swap_bytes(m, lo, size);
        if (cmp(hi, m) < 0) {
            swap_bytes(hi, m, size);
            if (cmp(m, lo) < 0)
                swap_bytes(m, lo, size);
        }
        /* For first, middle and last values 9, 4, 6 the swaps above give 4, 6, 9, and this one
           puts the median 6 at the front. */
        swap_bytes(a, m, size);
        /* Hoare partition around a[0]. */
        i = 0;
        j = n;
        for (;;) {
            do
                i++;
            while (i < n && cmp(a + i * size, a) < 0);
            /* No lower bound is needed: the pivot at a[0] compares equal to itself and stops the
               scan. */
            do
                j--;
            while (cmp(a + j * size, a) > 0);
            if (i >= j)
                break;
            swap_bytes(a + i * size, a + j * size, size);
        }
        swap_bytes(a, a + j * size, size);
        /* Recurse into the smaller side, loop on the larger. */
        if (j < n - j - 1) {
            /* The recursive call gets at most half of the elements, which keeps the stack depth
               logarithmic. */
            quick_rec(a, j, size, cmp, budget);
            a += (j + 1) * size;
            n -= j + 1;
        } else {
            quick_rec(a + (j + 1) * size, n - j - 1, size, cmp, budget);
            n = j;
        }
    }
    insertion_sort(a, n, size, cmp);
}

void quick_sort(void *base, size_t n, size_t size, mica_cmp_fn cmp)
{
    int budget = 0;
    size_t k;
    /* Allows two passes per bit of n: 1000 takes 10 bits, giving a budget of 20. */
    for (k = n; k; k >>= 1)
        budget += 2;
    quick_rec(base, n, size, cmp, budget);
}

int is_sorted(const void *base, size_t n, size_t size, mica_cmp_fn cmp)
{
    size_t i;
    for (i = 1; i < n; i++) {
        if (cmp(ELEM(base, i - 1, size), ELEM(base, i, size)) > 0)
            return 0;
    }
    return 1;
}

int cmp_int(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    /* Subtracting the values could overflow; the difference of two tests yields -1, 0 or 1. */
    return (x > y) - (x < y);
}

int cmp_double(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int cmp_str(const void *a, const void *b)
{
    return strcmp(*(const char *const *)a, *(const char *const *)b);
}

int cmp_span(const void *a, const void *b)
{
    const str_span *x = a, *y = b;
    size_t n = MICA_MIN(x->n, y->n);
    int c = memcmp(x->p, y->p, n);
    if (c)
        return c;
    /* With a common prefix the shorter span sorts first, so "ab" comes before "abc". */
    return (x->n > y->n) - (x->n < y->n);
}
