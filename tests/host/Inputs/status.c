/* Prints a greeting built from macros and leaves with the status its
   arguments ask for. */
#include <stdio.h>
#include <stdlib.h>

#ifndef GREETING
#define GREETING "hello"
#endif
#define SHOUT(s) "<" s ">"

int main(int argc, char **argv)
{
    printf("%s from %d argument(s)\n", SHOUT(GREETING), argc - 1);
    return argc > 1 ? atoi(argv[1]) : 0;
}
