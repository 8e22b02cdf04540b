/*
 * Defines the struct, variable and functions that good.c declares with the same types.
 */
#include <stdio.h>
struct point { int x, y; };
int counter = 1;
int add(int a, int b) { return a + b; }
void show(struct point *p) { printf("%d %d\n", p->x, p->y); }
