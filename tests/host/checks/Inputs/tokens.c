/*
 * Prints twice SIZE, which must be supplied when compiling: 21 gives 42.
 */
#include <stdio.h>
int main(void) {
    printf("%d\n", SIZE * 2);
    return 0;
}
