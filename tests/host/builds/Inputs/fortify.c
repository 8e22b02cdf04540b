/* Greets its argument, copied into a buffer of 8 bytes: built with
   _FORTIFY_SOURCE, a longer argument traps instead of overwriting the stack. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    char name[8];

    strcpy(name, argc > 1 ? argv[1] : "nobody");
    printf("hello, %s\n", name);
    return 0;
}
