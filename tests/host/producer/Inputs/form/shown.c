/*
 * Gives the compiler source places of many kinds: in headers two includes deep, in macro arguments
 * and macro bodies, and in plain functions and initializers.
 */
#include "shown.h"
#define TWICE(x) ((x) + (x))
#define CALL(f) f(1)
int f(int);
int f(int a) { return a }
int g(int x) { return 0 & x == 1; }
int h(void) { return TWICE(1 << 40) + CALL(undeclared); }
struct s { int a; } s1 = { .b = 1 };
/* DEEP1(1) passes through seven macros before it becomes (1 << 40), so a place reported for k has
   that whole chain behind it. */
#define DEEP1(x) DEEP2(x)
#define DEEP2(x) DEEP3(x)
#define DEEP3(x) DEEP4(x)
#define DEEP4(x) DEEP5(x)
#define DEEP5(x) DEEP6(x)
#define DEEP6(x) DEEP7(x)
#define DEEP7(x) (x << 40)
int k = DEEP1(1);
