/* squares N [over]: the sum of 1..N and of their squares, the squares kept
   in a heap block of N ints; with "over" it adds in one int read past the
   block (a read whose value is printed, which no optimiser may drop). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int report(int total, int squared)
{
    return printf("%d %d\n", total, squared) < 0;
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? atoi(argv[1]) : 10;
    int *squares = malloc((size_t)n * sizeof *squares);
    int total = 0, squared = 0, i, status;

    if (!squares)
        return 1;
    for (i = 0; i < n; i++) {
        squares[i] = (i + 1) * (i + 1);
        total += i + 1;
        squared += squares[i];
    }
    if (argc > 2 && strcmp(argv[2], "over") == 0)
        squared += squares[n];
    status = report(total, squared);
    free(squares);
    return status;
}
