/*
 * Adds its own static helper's 2 to left's 40; 42 shows that each unit kept its own helper.
 */
#include <stdio.h>

int left(void);
static int helper(void) { return 2; }

int main(void) {
    printf("%d\n", left() + helper());
    return 0;
}
