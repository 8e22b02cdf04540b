/*
 * Uses defs.c through matching declarations; with counter at 1 it prints 3 4.
 */
#include <stdio.h>
struct point { int x, y; };
extern int counter;
int add(int, int);
void show(struct point *p);
int main(void) {
    struct point p = {add(counter, 2), 4};
    show(&p);
    return 0;
}
