/* What the standard chosen changes: // comments are C99, _Static_assert
   C11; plain C has GNU extensions unless -ansi or -std=c.. says otherwise. */
#include <stdio.h>

int main(void) {
#ifdef __STRICT_ANSI__
    puts("strict");
#else
    puts("gnu");
#endif
    printf("%ld\n", (long)__STDC_VERSION__);
    return 0;
}
