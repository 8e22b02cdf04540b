/*
 * Prints whether plain char is signed: (char)-1 stays below zero only if it is, and otherwise
 * becomes a large positive value.
 */
#include <stdio.h>

int main(void) {
    printf("char is %s\n", (char)-1 < 0 ? "signed" : "unsigned");
    return 0;
}
