/* Portable C up to a header of the system's. */
#include <stdio.h>
#include <unistd.h>
int main(void) { return getpid() > 0 ? 0 : 1; }
