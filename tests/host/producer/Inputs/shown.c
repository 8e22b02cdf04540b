/*
 * Prints SIZE and NAME, which have to be defined before this text is compiled, SIZE as an int and
 * NAME as a string.
 */
#include <stdio.h>
int main(void) {
    printf("%d %s\n", SIZE, NAME);
    return 0;
}
