/* Something for every instrumentation to do: heap, stack and global arrays,
   pointer comparisons and differences, a loop, a call through a pointer.
   "overflow" reads past a heap array of four; "uninit" branches on memory
   never written; anything else is a clean run. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int table[8] = {1, 2, 3, 4, 5, 6, 7, 8};
static int (*pick)(const int *, int);

static int at(const int *p, int i) { return p[i]; }

long span(const int *a, const int *b) { return a < b ? b - a : a - b; }

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "";
    int n = strcmp(mode, "overflow") == 0 ? 4 : argc;
    int *heap = malloc(4 * sizeof *heap);
    int local[4];
    for (int i = 0; i < 4; i++) {
        heap[i] = i * i;
        local[i] = table[(i + n) % 8];
    }
    if (strcmp(mode, "uninit") == 0) {
        int *fresh = malloc(sizeof *fresh);
        if (*fresh > 10)
            puts("big");
        free(fresh);
    }
    pick = at;
    int r = pick(heap, n) + local[n % 4] + (int)span(heap, heap + 3);
    printf("%d\n", r);
    free(heap);
    return 0;
}
