/* Branches that a run takes one way far more often than the other, so that
   a profile of the run changes the code. */
#include <stdio.h>
#include <stdlib.h>

static int rare(int i) { return i * 31 + 7; }

int work(int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) {
        if (i % 97 == 0)
            s += rare(i);
        else if (i & 1)
            s ^= i;
        else
            s -= i >> 2;
    }
    return s;
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? atoi(argv[1]) : 100000;
    printf("%d\n", work(n) & 0xff);
    return 0;
}
