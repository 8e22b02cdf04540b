/*
 * Prints macros fixed at compile time beside the 7 that the shared library returns at run time.
 */
#include <stdio.h>

#include <probe_sys.h>

int probe_lib_answer(void);

int main(void)
{
    printf("probe: -Wall %d, -fprobe-no-such-flag %d, system header %d, library %d\n",
           PROBE_TAKES_WALL, PROBE_TAKES_FROB, PROBE_SYS_ANSWER, probe_lib_answer());
    return 0;
}
