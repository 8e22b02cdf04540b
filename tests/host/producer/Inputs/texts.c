/*
 * Prints VALUE, ONE and from_startup, which have to come from definitions made ahead of this text,
 * and adds a line if GONE is defined.
 */
#include <stdio.h>

int main(void) {
#ifdef GONE
    puts("GONE is still defined");
#endif
    printf("VALUE=%d ONE=%d from_startup=%d\n", VALUE, ONE, from_startup);
    return 0;
}
