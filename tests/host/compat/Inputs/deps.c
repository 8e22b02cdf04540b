/*
 * Prints 42 from the local header, so the object depends on answer.h as well as this source.
 */
#include <stdio.h>
#include "answer.h"

int main(void) {
    printf("%d\n", ANSWER);
    return 0;
}
