#include <stdio.h>

int twice(int);
int hook(void);

/* The same name as a static of twice.c: each file keeps its own. */
static int local(void) { return 1; }

int main(void)
{
    printf("%d %d %d\n", twice(21), hook(), local());
    return 0;
}
