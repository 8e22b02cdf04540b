/*
 * Prints the WHICH of the first which.h found; none lies beside this source, so the order of the
 * include directories decides between "first" and "second".
 */
#include <stdio.h>
#include "which.h"

int main(void) {
    puts(WHICH);
    return 0;
}
