/*
 * Sorts bottom-up: runs of 1, 2, 4 and so on are merged in pairs into tmp, then copied back before
 * the width doubles.
 */
#include <stdlib.h>
#include <string.h>

#include "cpu.h"

int compare_up(int64_t a, int64_t b) { return (a > b) - (a < b); }

static void merge_pass(int64_t *a, int64_t *tmp, size_t n, compare_fn cmp)
{
    size_t width, lo;
    for (width = 1; width < n; width *= 2) {
        for (lo = 0; lo < n; lo += 2 * width) {
            /* Clamped to n: with n 5, width 2 and lo 4, mid and hi are both 5 and the right run is
               empty. */
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            /* On a tie the left element goes first, which keeps the sort stable. */
            while (i < mid && j < hi)
                tmp[k++] = cmp(a[i], a[j]) <= 0 ? a[i++] : a[j++];
            while (i < mid)
                tmp[k++] = a[i++];
            while (j < hi)
                tmp[k++] = a[j++];
        }
        memcpy(a, tmp, n * sizeof *a);
    }
}

void merge_sort(int64_t *a, size_t n, compare_fn cmp)
{
    int64_t *tmp = malloc(n * sizeof *tmp);
    if (!tmp)
        abort();
    merge_pass(a, tmp, n, cmp);
    free(tmp);
}
