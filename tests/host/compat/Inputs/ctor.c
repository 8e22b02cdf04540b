/* A member that nothing refers to: only an archive taken whole links it. */
#include <stdio.h>

__attribute__((constructor)) static void hello(void) { puts("constructor ran"); }
