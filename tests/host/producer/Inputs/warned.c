/*
 * Prints one line and ends with 0 whatever printf returned: == binds tighter than &, so the status
 * is 0 & (unused_result == 1).
 */
#include <stdio.h>

int main(void) {
    int unused_result = printf("built\n");
    return 0 & unused_result == 1;
}
