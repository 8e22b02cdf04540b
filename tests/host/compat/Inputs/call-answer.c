/*
 * Prints what answer returns; its definition must come from another object or library at link
 * time.
 */
#include <stdio.h>

int answer(void);

int main(void) {
    printf("answer %d\n", answer());
    return 0;
}
