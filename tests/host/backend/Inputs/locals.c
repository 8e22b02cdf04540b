/* Locals of every kind in three frames: nested scopes, a shadowing
   variable, an array, a struct, a loop counter, a static. */
#include <stdio.h>
#include <string.h>

struct point { int x, y; };

static int innermost(int depth, const char *label)
{
    int twice = depth * 2;
    {
        int inner_only = twice + depth;
        printf("%s %d %d\n", label, twice, inner_only);
        return inner_only;
    }
}

static double middle(int n)
{
    static int counter;
    char buffer[8];
    struct point point = {n, -n};
    double shadow = n * 2.5;
    strcpy(buffer, "mid");
    counter += n;
    {
        double shadow = 4.5;
        return shadow + innermost(point.x, buffer);
    }
}

int main(void)
{
    int total = 40;
    int kept = 1;
    for (int i = 0; i < 3; i++) {
        if (i == 2)
            total += (int)middle(i + 1);
    }
    return kept + total > 0 ? 0 : 1;
}
