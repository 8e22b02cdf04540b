/* A program whose capsule holds a little of everything: strings, a table of
   function pointers, static and external data used from several places, a
   switch, floating point, a structure passed by value. It prints what it
   computes and leaves with a status made from its argument. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct point {
    int x, y;
    double weight;
};

static int counter;
const char *names[] = {"zero", "one", "two", "three"};

static int add(int a, int b) { counter++; return a + b; }
static int mul(int a, int b) { counter++; return a * b; }
static int (*const ops[])(int, int) = {add, mul, add};

static double centre(struct point p) { return (p.x + p.y) * p.weight / 2.0; }

static const char *kind(int n)
{
    switch (n % 4) {
    case 0: return "even and round";
    case 1: return "odd";
    case 2: return "even";
    default: return names[3];
    }
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? atoi(argv[1]) : 5;
    int acc = 1;
    for (int i = 0; i < n; i++) acc = ops[i % 3](acc, i + 1);
    struct point p = {n, acc % 100, 1.5};
    printf("%s: acc=%d kind=%s centre=%.2f calls=%d len=%zu\n", names[n % 4], acc, kind(acc), centre(p), counter,
           strlen(kind(n)));
    return (acc + counter) % 64;
}
