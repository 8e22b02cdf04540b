/* Every conflict a unit can have with defs.c, planted. */
struct point { long x; int y; };
extern long counter;
int add();
void show(struct point *p);
int twice(int);
int main(void) {
    struct point p = {1, 2};
    show(&p);
    return add(2.0) + (int)counter + twice(1);
}
