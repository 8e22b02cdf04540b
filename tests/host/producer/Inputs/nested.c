/*
 * Reaches inner.h by way of outer.h before a main that does nothing but return 0.
 */
#include "outer.h"
int main(void) { return 0; }
